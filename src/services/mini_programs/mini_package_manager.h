#pragma once

#include "models/mini_programs/mini_program_item.h"
#include "services/update/safe_zip.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

// The mini-program packages on disk: one folder per app below
// AppCache::miniDir(), one folder per installed version below it, each the
// root of an unpacked package (a small web app, optionally described by its
// "app.json"). It keeps no state of its own: everything it knows lives in
// that folder tree.
//
// Packages come from outside. Archives are unpacked in-process with every
// entry checked (no links, no path leaving the folder, bounded sizes), into a
// staging folder that becomes the version folder only once it holds a page
// to open. Every file handed to a page is a regular file inside its package
// root after its path was decoded and canonicalised.
//
// ensureInstalled is a task for the GUI thread: its network calls run there,
// its disk work (listing, unpacking, searching) on the thread pool. The other
// operations are synchronous file work for any thread but the GUI thread.
namespace MiniPackageManager {

// How much an archive may unpack to.
struct InstallLimits {
    SafeZip::Limits zip{64LL << 20, 256LL << 20, 8192};
};

// What "app.json" may weigh before it is read as no description.
inline constexpr qint64 kMaxAppJsonBytes = 1 << 20;

// The app's folder name, which is also its page host: the app id with every
// "/" and then every ".." replaced by "_". An id that would give ".", an
// empty name, more than 255 bytes or no valid URL host (letters, digits, "-",
// "_" and "." in labels of at most 63) gives "_" followed by a hex digest of
// the id instead.
QString folderName(const QString& appId);
// The host of the app's page URLs: folderName as a URL writes it (lower case).
QString pageHost(const QString& appId);

QString appFolder(const QString& appId);

// The highest version folder name that reads as a whole decimal number
// (optional sign, 64-bit); 0 when there is none or the folder is missing.
qint64 installedVersion(const QString& appId);
// The installed version's folder, when it holds a page to open.
std::optional<QString> installedRoot(const QString& appId);

// Makes sure the app's package is installed and current, and gives its
// package root. Throws APIError: the server's, "安装包无效", "解压失败",
// "安装包内无可打开页面" or a file-system failure.
QCoro::Task<QString> ensureInstalled(MiniProgramItem app, InstallLimits limits = {});

// Unpacks zipData as the app's version versionCode (at least 1) and gives the
// new package root. A failure leaves no version folder. Throws APIError.
QString install(const QByteArray& zipData, const QString& appId, qint64 versionCode,
                const InstallLimits& limits = {});

// Lifts the folder holding the package's "app.json" (else its "index.html",
// then writing a default "app.json") up to the root.
void normalizePackageRoot(const QString& root);

// Moves every child of src into dst, replacing what dst holds under the same
// name. A child named like src itself or one of its folders below dst is
// moved without the folder being deleted under it.
void moveChildren(const QString& src, const QString& dst);

// The first item called `named`, directly in `folder` or in its sub-folders
// (names visited in sorted order, depth first, links not followed), at most
// maxDepth levels below depth.
std::optional<QString> findFile(const QString& named, const QString& folder, int maxDepth,
                                int depth = 0);

// The page file for a page path (its query and one leading "/" ignored; the
// package's start page when empty), or nothing.
std::optional<QString> resolvePageFile(const QString& root,
                                       const std::optional<QString>& pagePath = std::nullopt);

// The file a request URL of the package scheme names (its decoded path; the
// start page for an empty path), or nothing.
std::optional<QString> fileURL(const QUrl& requestURL, const QString& packageRoot);

// The file's path below root, without a leading "/" ("" for the root
// itself); nothing when the file is not below root.
std::optional<QString> relativePath(const QString& file, const QString& root);

// The page URL of a package file: zorq-mp://<host>/<path below root>, with
// the part of pagePath after its first "?" as query.
QUrl pageURL(const QString& appId, const QString& file, const QString& root,
             const std::optional<QString>& pagePath);

// The package's "app.json" when it is a JSON object of bounded size.
std::optional<QJsonObject> readAppJson(const QString& root);

// The runtime window's first title: "app.json"'s window
// "navigationBarTitleText", else its "name", else fallbackName.
QString windowTitle(const QString& root, const QString& fallbackName);

} // namespace MiniPackageManager

} // namespace kivo
