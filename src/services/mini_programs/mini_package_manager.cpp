// Installing packages: names on disk, the installed version, the update
// check, the download and the unpacking.

#include "services/mini_programs/mini_package_manager.h"

#include "json/json_readers.h"
#include "network/api/api_mini_packages.h"
#include "storage/app_cache.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace kivo::MiniPackageManager {

namespace {

// Each folder name is limited to 255 UTF-8 bytes, and each dot-separated label to 63 characters.
constexpr qsizetype kMaxNameBytes = 255;
constexpr qsizetype kMaxLabelLength = 63;
constexpr const char* kStagingPrefix = ".staging-";

// Only ASCII letters, digits, "-", "_" and "." pass, so any other character, including non-ASCII,
// sends folderName to the digest form.
bool isHostCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c == u'.';
}

bool isValidHost(const QString& name) {
    if (!std::all_of(name.begin(), name.end(), isHostCharacter)) return false;
    // Splitting on "." rejects a leading, trailing or doubled dot through the empty label it
    // produces, and rejects any label over 63 characters.
    const QStringList labels = name.split(u'.');
    for (const QString& label : labels)
        if (label.isEmpty() || label.size() > kMaxLabelLength) return false;
    QUrl url;
    url.setScheme(QStringLiteral("zorq-mp"));
    // QUrl writes the host in lower case, so the comparison below accepts mixed-case names such as
    // "Foo.bar" while rejecting any name that strict parsing changes in another way.
    url.setHost(name, QUrl::StrictMode);
    return url.isValid() && url.host() == name.toLower();
}

// A name that holds an installation in progress, never a version.
QString stagingName() {
    // The leading "." means the name never reads as a version in versionOfName, and the random
    // 64-bit hex suffix keeps two runs apart.
    return QString::fromLatin1(kStagingPrefix) +
           QString::number(QRandomGenerator::system()->generate64(), 16);
}

void removeTree(const QString& path) {
    // A link is removed as a link, so the tree it points at is left as it is.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

// Traces: "12" and "+12" give 12, "-3" gives -3 and "007" gives 7; "", "+", "1a" and a number
// beyond 64 bits give nothing.
std::optional<qint64> versionOfName(const QString& name) {
    QStringView digits(name);
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) digits = digits.mid(1);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // With a "+" sign only the digits after it are parsed; otherwise the whole name is parsed,
    // minus sign included.
    const qint64 value = QStringView(name).startsWith(u'+') ? digits.toLongLong(&ok)
                                                            : QStringView(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The failure of one step of an installation, carried back from the thread
// pool as a value: QtConcurrent passes only its own exception type on.
struct Installed {
    // Empty whenever error is set.
    QString root;
    std::optional<APIError> error;
};

bool wantsUpdate(const QJsonObject& answer) {
    const QJsonValue need = answer.value(QLatin1StringView("needUpdate"));
    // A boolean counts as it is; any other value must read as the integer 1.
    if (need.isBool()) return need.toBool();
    return int64(need) == 1;
}

QCoro::Task<QString> downloadAndInstall(QString appId, qint64 version, InstallLimits limits) {
    // Every awaited task and future is named first: GCC 12 destroys the
    // temporaries of a co_await full-expression twice.
    QCoro::Task<QByteArray> downloading = APIService::miniDownloadPackage(appId, version);
    const QByteArray bytes = co_await std::move(downloading);
    // A ZIP archive starts with the bytes "PK"; anything shorter or different is refused before
    // any disk work.
    if (bytes.size() < 2 || !bytes.startsWith("PK"))
        throw APIError::server(QStringLiteral("安装包无效"));
    QFuture<Installed> installing =
        QtConcurrent::run([bytes, appId, version, limits]() -> Installed {
            try {
                return {install(bytes, appId, version, limits), std::nullopt};
            } catch (const APIError& error) {
                return {QString(), error};
            }
        });
    const Installed installed = co_await installing;
    if (installed.error) throw *installed.error;
    co_return installed.root;
}

} // namespace

QString folderName(const QString& appId) {
    // Example: "a/.." becomes "a_.." after the first replacement and "a__" after the second.
    QString name = appId;
    name.replace(u'/', u'_');
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (name.isEmpty() || name == u"." || name.toUtf8().size() > kMaxNameBytes ||
        !isValidHost(name)) {
        // The fallback is "_" plus the first 32 hex digits of the SHA-256 of the unmodified id,
        // for example for an empty id or an id containing a space.
        const QByteArray digest =
            QCryptographicHash::hash(appId.toUtf8(), QCryptographicHash::Sha256);
        return u'_' + QString::fromLatin1(digest.toHex().left(32));
    }
    return name;
}

QString pageHost(const QString& appId) {
    // Lowered to match how a URL writes the host; folderName itself keeps the id's case.
    return folderName(appId).toLower();
}

QString appFolder(const QString& appId) {
    return AppCache::miniDir() + u'/' + folderName(appId);
}

qint64 installedVersion(const QString& appId) {
    const QDir folder(appFolder(appId));
    if (!folder.exists()) return 0;
    qint64 highest = 0;
    bool any = false;
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const auto version = versionOfName(name);
        if (!version) continue;
        // The any flag lets a lone negative name count: if only "-3" exists the result is -3,
        // which callers treat like no install because they test for a value above 0.
        highest = any ? std::max(highest, *version) : *version;
        any = true;
    }
    return any ? highest : 0;
}

std::optional<QString> installedRoot(const QString& appId) {
    const qint64 version = installedVersion(appId);
    if (version <= 0) return std::nullopt;
    const QString root = appFolder(appId) + u'/' + QString::number(version);
    // A version folder without a page to open counts as not installed, so ensureInstalled
    // downloads again.
    if (!resolvePageFile(root)) return std::nullopt;
    return root;
}

QString install(const QByteArray& zipData, const QString& appId, qint64 versionCode,
                const InstallLimits& limits) {
    const QString folder = appFolder(appId);
    // A version of 0 or less installs as 1, while the archive name below uses the number
    // unchanged.
    const QString root = folder + u'/' + QString::number(std::max<qint64>(versionCode, 1));
    // The target version is deleted before anything else, so any later failure leaves no folder
    // for it.
    removeTree(root);
    if (!QDir().mkpath(folder))
        throw APIError::server(QStringLiteral("无法创建小程序目录：") + folder);
    // What an earlier run left half-installed goes first.
    const QStringList stale =
        QDir(folder).entryList({QString::fromLatin1(kStagingPrefix) + u'*'},
                               QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Only names with the staging prefix are removed; version folders stay.
    for (const QString& name : stale)
        removeTree(folder + u'/' + name);

    // The archive sits in the mini-programs directory beside the app folders, named for example
    // "<folder>-7.zip".
    const QString archive = AppCache::miniDir() + u'/' + folderName(appId) + u'-' +
                            QString::number(versionCode) + QStringLiteral(".zip");
    {
        // QSaveFile writes to a temporary file and replaces the archive only on commit, so a
        // failed write leaves no partial file at this path.
        QSaveFile file(archive);
        if (!file.open(QIODevice::WriteOnly)) throw APIError::server(file.errorString());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(zipData);
        if (!file.commit()) throw APIError::server(file.errorString());
    }
    // Deletes the archive on every exit from here on, whether normal or thrown.
    struct ArchiveGuard {
        QString path;
        ~ArchiveGuard() { QFile::remove(path); }
    } archiveGuard{archive};

    // Unpacked aside and renamed into place only once it holds a page, so
    // that no failure leaves a version folder that every opening would find
    // wanting and download again.
    const QString staging = folder + u'/' + stagingName();
    // Removes the staging tree on every exit; after a successful rename the path no longer exists.
    struct StagingGuard {
        QString path;
        ~StagingGuard() { removeTree(path); }
    } stagingGuard{staging};
    const SafeZip::Outcome outcome = SafeZip::extract(archive, staging, limits.zip);
    // Any outcome other than unpacked is refused, and its number goes only to the log.
    if (outcome != SafeZip::Outcome::unpacked) {
        logLine(QStringLiteral("[mini] unpack refused outcome=%1").arg(int(outcome)));
        throw APIError::server(QStringLiteral("解压失败"));
    }
    // Must run before the page check, because the page is searched for at the lifted root.
    normalizePackageRoot(staging);
    if (!resolvePageFile(staging)) throw APIError::server(QStringLiteral("安装包内无可打开页面"));
    // Cleared again just before the rename so that the target path is free.
    removeTree(root);
    if (!QDir().rename(staging, root))
        throw APIError::server(QStringLiteral("无法写入小程序目录：") + root);
    return root;
}

QCoro::Task<QString> ensureInstalled(MiniProgramItem app, InstallLimits limits) {
    const QString appId = app.appId;
    // The listing runs on the thread pool, and the coroutine resumes with its result.
    QFuture<qint64> listing = QtConcurrent::run([appId] { return installedVersion(appId); });
    const qint64 local = co_await listing;
    // Example: with no local install, the app's own versionCode (at least 1) is downloaded.
    const qint64 fallback = std::max<qint64>(app.versionCode, 1);
    qint64 target = fallback;
    if (local > 0) {
        QJsonObject answer;
        // Any std::exception from the check is logged and leaves answer empty, which wantsUpdate
        // reads as no update.
        try {
            QCoro::Task<QJsonObject> checking = APIService::miniCheckUpdate(appId, local);
            answer = co_await std::move(checking);
        } catch (const std::exception& error) {
            // Without an answer the installed package runs as it is.
            logLine(QStringLiteral("[mini] check update failed: ") +
                    QString::fromUtf8(error.what()));
        }
        if (wantsUpdate(answer)) {
            // Example: with local 3 and an answer of needUpdate true and versionCode 5, version 5
            // is downloaded; without a readable versionCode the fallback is used.
            target = int64(answer.value(QLatin1StringView("versionCode"))).value_or(fallback);
        } else {
            QFuture<std::optional<QString>> finding =
                QtConcurrent::run([appId] { return installedRoot(appId); });
            const std::optional<QString> root = co_await finding;
            // With no root (the installed folder has no page), control falls through and the
            // fallback version is downloaded.
            if (root) co_return *root;
        }
    }
    QCoro::Task<QString> installing = downloadAndInstall(appId, target, limits);
    co_return co_await std::move(installing);
}

} // namespace kivo::MiniPackageManager
