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

    // The process's revealer: the one set last, else the desktop's own.
    static FileRevealer& shared();
    // Replaces the process's revealer (the interface may bring its own, a test
    // a recording one); nullptr restores the desktop's. Not owned.
    static void setShared(FileRevealer* revealer);
};

// Remembers what it was asked to show, for tests.
class RecordingFileRevealer : public FileRevealer {
public:
    void reveal(const QString& path) override { m_revealed.append(path); }
    const QStringList& revealed() const { return m_revealed; }

private:
    QStringList m_revealed;
};

} // namespace kivo
