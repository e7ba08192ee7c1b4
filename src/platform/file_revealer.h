#pragma once

#include <QString>

namespace kivo {

// Shows a local file or folder to the user in the desktop's file manager,
// never opening or running it. Downloaded updates are handed over this way.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Called on the main thread with an absolute path that exists.
    virtual void reveal(const QString& path) = 0;
};

} // namespace kivo
