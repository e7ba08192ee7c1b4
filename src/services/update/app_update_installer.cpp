/*
 * Downloads an update package and shows it in the file manager. download() fetches over https, or
 * over loopback http when Options allows it. It follows each redirect by hand so every hop is
 * checked, streams a 2xx body into a temporary .part file under size limits, and then renames that
 * file to a fresh name. prepareForInstall() unpacks a .zip through SafeZip into a staging folder
 * beside it, moves the folder into place and picks the installer inside. downloadAndOpen() chains
 * the two, runs the unpacking on a worker thread and reveals the result.
 */
#include "services/update/app_update_installer.h"

#include "config/app_config.h"
#include "network/api_client.h"
#include "network/server_headers.h"
#include "platform/file_revealer.h"
#include "services/update/safe_zip.h"
#include "storage/app_cache.h"
#include "util/api_error.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace kivo::AppUpdateInstaller {

namespace {

const QString kUnpackFailed = QStringLiteral("解压失败");
const QString kTooLarge = QStringLiteral("文件过大");

using ServerHeaders::sameOrigin;

bool isLoopbackHost(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The same check guards the first URL and every redirect target.
bool isAllowed(const QUrl& url, const Options& options) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" ||
           (scheme == u"http" && options.allowLoopbackHTTP && isLoopbackHost(url.host()));
}

// Returns a random 32-bit value as exactly eight uppercase hex digits; for example, 0x3fa becomes
// "000003FA".
QString hex8() {
    return QString::number(QRandomGenerator::system()->generate(), 16)
        .rightJustified(8, u'0')
        .toUpper();
}

// The file name the answer suggests: Content-Disposition's, else the last
// component of the URL's path.
QString suggestedName(const QByteArray& disposition, const QUrl& url) {
    // The extended filename* form wins: for attachment; filename*=UTF-8''Setup%20v2.pkg;
    // filename="x.zip" the result is "Setup v2.pkg". The charset and language parts are skipped,
    // and the value is percent-decoded as UTF-8.
    static const QRegularExpression extended(
        QStringLiteral(R"re(filename\*\s*=\s*[^']*'[^']*'([^;\s]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral(R"re(filename\s*=\s*"?([^";]+)"?)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString header = QString::fromLatin1(disposition);
    if (const auto match = extended.match(header); match.hasMatch())
        return QUrl::fromPercentEncoding(match.captured(1).toLatin1());
    if (const auto match = plain.match(header); match.hasMatch())
        return match.captured(1).trimmed();
    return url.fileName();
}

// One request: the body streamed into the file when the answer is 2xx.
struct Hop {
    // The flags record why a transfer stopped. location and disposition are read for every hop,
    // whether or not it is a redirect.
    int status = 0;
    QByteArray location;
    QByteArray disposition;
    bool tooLarge = false;
    QString writeError;
    QString transportError;
};

QCoro::Task<Hop> fetch(QNetworkAccessManager& manager, QUrl url, QFile& file,
                       const Options& options) {
    QNetworkRequest request(url);
    request.setTransferTimeout(options.timeoutMs);
    // Redirects come back as plain answers, so download() can check each target before following
    // it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The session cookie goes to the API host only, never to a download host.
    ServerHeaders::apply(request, ServerHeaders::CookieScope::apiOnly);

    QNetworkReply* reply = manager.get(request);
    // Shared with the slots below, which fill it while the reply runs; the coroutine reads it
    // after the reply has finished.
    auto hop = std::make_shared<Hop>();
    const auto isSuccess = [reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status <= 299;
    };
    QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply, [reply, hop, &options, isSuccess] {
            // A declared length over the limit ends the transfer before any body arrives. A
            // missing header reads as 0 and leaves the check to the streaming below.
            if (isSuccess() && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() >
                                   options.maxDownloadBytes) {
                hop->tooLarge = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, hop, &file, &options, isSuccess] {
                         if (hop->tooLarge || !hop->writeError.isEmpty()) return;
                         if (!isSuccess()) {
                             // The body must still be drained so the reply can finish.
                             reply->readAll(); // an error page: only its status counts
                             return;
                         }
                         // Each chunk is checked before it is written, so the file never grows
                         // past maxDownloadBytes. With a limit of 100 and 90 bytes already
                         // written, a 20-byte chunk stops the transfer instead of being written.
                         while (reply->bytesAvailable() > 0) {
                             const QByteArray chunk = reply->read(65'536);
                             if (file.size() + chunk.size() > options.maxDownloadBytes) {
                                 hop->tooLarge = true;
                                 reply->abort();
                                 return;
                             }
                             if (file.write(chunk) != chunk.size()) {
                                 hop->writeError = file.errorString();
                                 reply->abort();
                                 return;
                             }
                         }
                     });
    co_await qCoro(reply).waitForFinished();
    // Disconnecting keeps any slot from running on a late signal after the coroutine has taken the
    // result.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    hop->status = status.toInt();
    hop->location = reply->rawHeader("Location");
    hop->disposition = reply->rawHeader("Content-Disposition");
    const QNetworkReply::NetworkError error = reply->error();
    // Aborting for size or for a write error also sets a reply error; those cases keep their own
    // flags rather than being reported as a transport failure. Codes of 200 and above that come
    // with an HTTP status are judged by that status in download().
    if (!hop->tooLarge && hop->writeError.isEmpty() && error != QNetworkReply::NoError &&
        (!status.isValid() || error < 200))
        hop->transportError = reply->errorString();
    co_return *hop;
}

// May be called from any thread; off the application's thread, the callback is queued onto it.
void reportProgress(const Progress& progress, double fraction) {
    if (!progress) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        progress(fraction);
    else
        QMetaObject::invokeMethod(app, [progress, fraction] { progress(fraction); });
}

// Removes a folder we made, or a link standing in its place, without ever
// following a link.
void removeTree(const QString& path) {
    const QFileInfo info(path);
    // A symbolic link is removed as a file, so removeRecursively never walks into what it points
    // to.
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

// The extensions are tried in the order pkg, dmg, app, each over the entries sorted by name, so a
// folder holding b.dmg and a.pkg yields a.pkg. When none matches, the folder itself is returned.
QString pickInstaller(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& ext :
         {QStringLiteral("pkg"), QStringLiteral("dmg"), QStringLiteral("app")}) {
        for (const QFileInfo& entry : entries)
            if (entry.suffix().toLower() == ext) return entry.absoluteFilePath();
    }
    return folder;
}

} // namespace

QString downloadFolder() {
    const QString folder = AppCache::tempDir() + QStringLiteral("/update");
    QDir().mkpath(folder);
    // Sets owner-only access, like 0700, on every call.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Keeps the ASCII letters and digits after the last dot, at most ten of them. "Setup.tar.gz" gives
// "gz" and "a.p-k_g" gives "pkg"; a name without a dot, or with nothing left after filtering,
// gives "pkg".
QString safeExtension(const QString& suggestedName) {
    const qsizetype dot = suggestedName.lastIndexOf(u'.');
    QString extension;
    if (dot >= 0) {
        for (const QChar c : suggestedName.mid(dot + 1)) {
            if (extension.size() == 10) break;
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                extension.append(c);
        }
    }
    return extension.isEmpty() ? QStringLiteral("pkg") : extension;
}

QCoro::Task<QString> download(QUrl url, Progress progress, Options options) {
    if (!isAllowed(url, options)) throw InstallError::badURL();
    const QString folder = downloadFolder();
    // QTemporaryFile fills in the XXXXXX and removes the file on any throw, until auto-removal is
    // turned off below.
    QTemporaryFile part(folder + QStringLiteral("/kivo-update-XXXXXX.part"));
    if (!part.open()) throw InstallError::downloadFailed(part.errorString());

    QNetworkAccessManager manager;
    Hop hop;
    // redirects counts the hops followed so far. With maxRedirects 2, a third redirect answer
    // fails with its status, such as "HTTP 302".
    for (int redirects = 0;; ++redirects) {
        QCoro::Task<Hop> fetching = fetch(manager, url, part, options);
        hop = co_await std::move(fetching);
        if (!hop.transportError.isEmpty()) throw APIError::network(hop.transportError);
        if (hop.tooLarge) throw InstallError::downloadFailed(kTooLarge);
        if (!hop.writeError.isEmpty()) throw InstallError::downloadFailed(hop.writeError);
        // A redirect without a Location header leaves the loop and then fails the status check
        // below.
        if (!ServerHeaders::isRedirectStatus(hop.status) || hop.location.isEmpty()) break;
        if (redirects >= options.maxRedirects)
            throw InstallError::downloadFailed(QStringLiteral("HTTP %1").arg(hop.status));
        // Every hop must be as safe as the first: no step down to plain http.
        url = url.resolved(QUrl::fromEncoded(hop.location));
        if (!isAllowed(url, options)) throw InstallError::badURL();
        // The next hop's body starts again from an empty file.
        part.resize(0);
        part.seek(0);
    }
    if (hop.status < 200 || hop.status > 299)
        throw InstallError::downloadFailed(QStringLiteral("HTTP %1").arg(hop.status));
    if (!part.flush()) throw InstallError::downloadFailed(part.errorString());
    if (part.size() <= 0) throw InstallError::emptyFile();

    const QString extension = safeExtension(suggestedName(hop.disposition, url));
    const QString stem = folder + QStringLiteral("/kivo-update-") +
                         QString::number(QDateTime::currentSecsSinceEpoch()) + u'-';
    QString destination;
    do {
        destination = stem + hex8() + u'.' + extension;
    } while (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink());
    part.close();
    if (!part.rename(destination)) throw InstallError::downloadFailed(part.errorString());
    // Without this, the temporary file object would delete the package when it goes out of scope.
    part.setAutoRemove(false);

    reportProgress(progress, 1.0);
    co_return destination;
}

QString prepareForInstall(const QString& path, const Options& options) {
    const QFileInfo file(path);
    // Anything other than a .zip is installed as downloaded.
    if (file.suffix().toLower() != u"zip") return path;

    // For example, /x/update/kivo-update-100-0A1B2C3D.zip unpacks to
    // /x/update/kivo-update-100-0A1B2C3D.
    const QString folder = file.absolutePath() + u'/' + file.completeBaseName();
    // Unpacked beside the final place and moved there only when complete, so
    // that a half-unpacked archive is never shown.
    const QString staging = folder + QStringLiteral(".unpacking-") + hex8();
    removeTree(staging);
    const SafeZip::Limits limits{options.maxEntryBytes, options.maxUnpackedBytes,
                                 options.maxEntries};
    // SafeZip::extract applies the three Options limits; any outcome other than unpacked removes
    // the staging folder.
    if (SafeZip::extract(path, staging, limits) != SafeZip::Outcome::unpacked) {
        removeTree(staging);
        throw InstallError::downloadFailed(kUnpackFailed);
    }
    // A folder left by an earlier unpack under the same name is replaced.
    removeTree(folder);
    if (!QDir().rename(staging, folder)) {
        removeTree(staging);
        throw InstallError::downloadFailed(kUnpackFailed);
    }
    return pickInstaller(folder);
}

QCoro::Task<> downloadAndOpen(QUrl url, FileRevealer& revealer, Progress progress,
                              Options options) {
    QCoro::Task<QString> downloading = download(url, progress, options);
    const QString downloaded = co_await std::move(downloading);
    // QtConcurrent passes on only its own exception type: the error travels
    // back as a value.
    struct Prepared {
        QString target;
        std::optional<InstallError> error;
    };
    // downloaded and options are captured by value, so the worker holds nothing from the coroutine
    // frame.
    QFuture<Prepared> preparing = QtConcurrent::run([downloaded, options]() -> Prepared {
        try {
            return {prepareForInstall(downloaded, options), std::nullopt};
        } catch (const InstallError& error) {
            return {QString(), error};
        }
    });
    const Prepared prepared = co_await preparing;
    // The error is rethrown here, on the coroutine's side, with its original type.
    if (prepared.error) throw *prepared.error;
    revealer.reveal(prepared.target);
}

} // namespace kivo::AppUpdateInstaller
