#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

class FileRevealer;

// What became of a request to open a local file.
enum class LocalFileOpenResult {
    Opened,   // handed to its default application (or a folder to the file manager)
    Revealed, // something that could run: shown in its folder instead
    Missing,  // nothing at the path
    Failed,   // the desktop refused it
};

// Opens a local file (a download, a cached picture) with its default
// application. A downloaded file is never run: launchers, scripts,
// executables and installers are shown in their folder through the revealer
// instead. Main thread only.
LocalFileOpenResult openLocalFile(const QString& path, FileRevealer& revealer);

// Whether opening the file could run code: an execute bit, a program or
// script header, a launcher or installer by name or content. Symbolic links
// are judged by their target; a file that cannot be read counts as runnable.
bool isRunnableFile(const QString& path);

// Writes downloaded bytes to `path` (replacing it at once, never half
// written) readable and writable by the user and readable by others, never
// executable. Answers false when the file cannot be written.
bool writeDownloadedFile(const QString& path, const QByteArray& data);

// Takes the execute bits off a file that arrived by another way (a copy, a
// finished network download). Answers false when the permissions cannot be
// changed.
bool clearExecutePermission(const QString& path);

} // namespace kivo
