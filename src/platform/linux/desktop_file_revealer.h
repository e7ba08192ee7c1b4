#pragma once

#include "platform/file_revealer.h"

namespace kivo {

// The file manager's "show items" call on the session bus, which selects the
// item in its folder; where no file manager answers it, the folder that
// holds the item (or the folder itself) is opened. Only folders are ever
// opened, so nothing is run.
class DesktopFileRevealer : public FileRevealer {
public:
    void reveal(const QString& path) override;
};

} // namespace kivo
