#pragma once

#include "config/app_update.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

namespace kivo {

class FileRevealer;

// Downloads an update package into a private folder, unpacks a zip archive
// in-process, picks the installer inside it and shows it to the user in the
// file manager. Nothing downloaded is ever opened or run by the program.
//
// Failures are thrown: InstallError (badURL for anything but https,
// downloadFailed with "HTTP <status>", "文件过大" or "解压失败", emptyFile),
// APIError::network for a transport failure, or a file system error as
// InstallError::downloadFailed with the system's text.
namespace AppUpdateInstaller {

using Progress = std::function<void(double)>;

// Bounds and allowances; tests lower the bounds and allow a loopback server.
struct Options {
    qint64 maxDownloadBytes = 2'147'483'648; // 2 GiB
    qint64 maxEntryBytes = 2'147'483'648;    // one unpacked file
    qint64 maxUnpackedBytes = 4'294'967'296; // all unpacked files
    int maxEntries = 20'000;
    int maxRedirects = 10;
    int timeoutMs = 60'000;
    // Plain http to 127.0.0.1, ::1 or localhost, for a local test server.
    bool allowLoopbackHTTP = false;
};

// <application temporary folder>/update, private to the user (0700).
QString downloadFolder();

// The extension kept for a downloaded file: the text after the last "." of
// the suggested name, reduced to its first ten ASCII letters and digits;
// "pkg" when nothing is left.
QString safeExtension(const QString& suggestedName);

// Downloads the package, prepares it and shows the result through the
// revealer (which outlives the operation). progress, when given, is called
// once on the main thread with 1.0 after the download. Call on the main
// thread.
QCoro::Task<> downloadAndOpen(QUrl url, FileRevealer& revealer, Progress progress = {},
                              Options options = {});

// The package as a local file in downloadFolder(), under a name of its own.
// Call on the main thread.
QCoro::Task<QString> download(QUrl url, Progress progress = {}, Options options = {});

// What to show for a downloaded file: the file itself unless it is a zip;
// for a zip, the first top-level "pkg", else "dmg", else "app" entry of the
// folder it was unpacked into (beside it, named after it), else that folder.
// Blocks on file work: run it off the main thread.
QString prepareForInstall(const QString& path, const Options& options = {});

} // namespace AppUpdateInstaller

} // namespace kivo
