/*
 * Finds and creates the application's cache folders, limiting those below the data folder to the
 * user, and holds shared pieces: size formatting, media kind names, item hashing and atomic file
 * writing. Every folder accessor builds its path from root() and creates the whole chain again on
 * each call, so a folder deleted while the program runs comes back at the next access. The URL
 * cache factory and the failure type are thin wrappers around Qt types.
 */
#include "storage/app_cache.h"

#include "storage/file_tree.h"
#include "util/text_util.h"

#include <QDir>
#include <QFile>
#include <QNetworkDiskCache>
#include <QSaveFile>
#include <QStandardPaths>

namespace kivo::AppCache {

namespace {

// This is 0700: read, write and execute for the owner only. A folder needs the execute bit to be
// entered.
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the folder and its parents. The path is returned even when creation fails, and
// permissions are left as they are.
QString ensure(const QString& path) {
    QDir().mkpath(path);
    return path;
}

// Creates the folders of relative below base, each readable only by the
// user: the caches hold the user's chat media.
QString ensureOwn(const QString& base, QStringView relative) {
    // Example: ensureOwn(root, "Cache/Avatars") creates and restricts root/Cache, then
    // root/Cache/Avatars. The base itself keeps its permissions.
    QString path = base;
    for (const QStringView part : relative.split(u'/')) {
        path += u'/' + part.toString();
        QDir().mkpath(path);
        QFile::setPermissions(path, kOwnerOnlyFolder);
    }
    return path;
}

QString baseLocation(QStandardPaths::StandardLocation location, const char* fallbackSub) {
    QString base = QStandardPaths::writableLocation(location);
    // When there is no writable standard location, a folder under the home directory is used
    // instead, such as ~/.cache for the cache location.
    if (base.isEmpty()) base = QDir::homePath() + QLatin1StringView(fallbackSub);
    return base;
}

} // namespace

QString root() {
    return ensureOwn(ensure(baseLocation(QStandardPaths::GenericDataLocation, "/.local/share")),
                     u"KivoIM");
}

QString avatarDir() {
    return ensureOwn(root(), u"Cache/Avatars");
}
QString mediaDir() {
    return ensureOwn(root(), u"Cache/Media");
}
QString voiceDir() {
    return ensureOwn(mediaDir(), u"Voice");
}
QString urlCacheDir() {
    return ensureOwn(root(), u"URLCache");
}
QString miniDir() {
    return ensureOwn(root(), u"mini");
}

QString systemCachesDir() {
    return ensure(baseLocation(QStandardPaths::GenericCacheLocation, "/.cache") + u'/' +
                  QLatin1StringView(kBundleIdentifier));
}

QString tempDir() {
    const QString dir = ensure(baseLocation(QStandardPaths::GenericCacheLocation, "/.cache") +
                               QStringLiteral("/KivoIM/tmp"));
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QNetworkDiskCache* makeURLCache(QObject* parent) {
    auto* cache = new QNetworkDiskCache(parent);
    cache->setCacheDirectory(urlCacheDir());
    // kURLCacheDiskBytes is 256 MiB (256 × 1024 × 1024). The parent, when given, owns the cache.
    cache->setMaximumCacheSize(kURLCacheDiskBytes);
    return cache;
}

Error::Error(int code, QString description)
    : m_code(code)
    , m_description(std::move(description))
    , m_utf8(m_description.toUtf8()) {
}
// --- Breakdown and items -----------------------------------------------------

QString Breakdown::format(qint64 bytes) {
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    const auto value = static_cast<double>(bytes);
    // Zero and negative sizes read as "0 KB". Example: 1,572,864 bytes is at least 1 MiB and under
    // 1 GiB, so it is divided by 1 MiB to give 1.5 and shown as "1.5 MB".
    if (bytes < 1) return QStringLiteral("0 KB");
    if (bytes < kKiB) return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB) return formatFixed(value / kKiB, 0) + QStringLiteral(" KB");
    if (bytes < kGiB) return formatFixed(value / kMiB, 1) + QStringLiteral(" MB");
    return formatFixed(value / kGiB, 2) + QStringLiteral(" GB");
}

QList<QPair<QString, QString>> Breakdown::rows() const {
    return {
        {QStringLiteral("聊天媒体"), format(mediaBytes)},
        {QStringLiteral("头像缓存"), format(avatarBytes)},
        {QStringLiteral("小程序包"), format(miniBytes)},
        {QStringLiteral("临时文件"), format(tempBytes)},
        {QStringLiteral("网络图片"), format(urlCacheBytes)},
        {QStringLiteral("系统缓存"), format(systemCacheBytes)},
    };
}

QString MediaFileItem::kindText(Kind kind) {
    switch (kind) {
    case Kind::image:
        return QStringLiteral("image");
    case Kind::video:
        return QStringLiteral("video");
    case Kind::audio:
        return QStringLiteral("audio");
    case Kind::file:
        // Kind::file breaks out of the switch, so it and any value outside the enum reach the
        // "file" return below.
        break;
    }
    return QStringLiteral("file");
}

QString MediaFileItem::kindLabel(Kind kind) {
    switch (kind) {
    case Kind::image:
        return QStringLiteral("图片");
    case Kind::video:
        return QStringLiteral("视频");
    case Kind::audio:
        return QStringLiteral("语音/音频");
    case Kind::file:
        break;
    }
    return QStringLiteral("文件");
}

size_t qHash(const MediaFileItem& item, size_t seed) noexcept {
    // Hashes the same six fields that operator== compares, so equal items get equal hashes. The
    // enum class is cast to int first.
    return qHashMulti(seed, item.id, item.url, item.name, item.bytes, item.modified,
                      static_cast<int>(item.kind));
}

// --- Helpers -----------------------------------------------------------------

bool writeAtomically(const QString& path, const QByteArray& data, QString* error) {
    // The rename below replaces a link at the path, but the save file would
    // first resolve it and write to its target: take the link away first.
    if (const auto st = FileTree::statNoFollow(path); st && st->isLink) QFile::remove(path);
    QSaveFile file(path);
    // The error text is read before cancelWriting, so the message reported is the failure's own
    // and not the cancellation's.
    const auto fail = [&] {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail();
    // Permissions are set on the temporary file before any data is written, so the file that
    // replaces the target is owner-only (0600).
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return fail();
    if (file.write(data) != data.size()) return fail();
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kivo::AppCache
