#include "storage/app_cache.h"

#include "util/text_util.h"
#include "storage/file_tree.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkDiskCache>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace kivo::AppCache {

using Kind = MediaFileItem::Kind;

namespace {

QString ensure(const QString& path) {
    QDir().mkpath(path);
    return path;
}

QString baseLocation(QStandardPaths::StandardLocation location, const char* fallbackSub) {
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty()) base = QDir::homePath() + QLatin1StringView(fallbackSub);
    return base;
}

QMutex& clearerLock() {
    static QMutex lock;
    return lock;
}

std::function<void()>& clearerSlot() {
    static std::function<void()> clearer;
    return clearer;
}

} // namespace

QString root() {
    return ensure(baseLocation(QStandardPaths::GenericDataLocation, "/.local/share") +
                  QStringLiteral("/KivoIM"));
}

QString avatarDir() {
    return ensure(root() + QStringLiteral("/Cache/Avatars"));
}
QString mediaDir() {
    return ensure(root() + QStringLiteral("/Cache/Media"));
}
QString voiceDir() {
    return ensure(mediaDir() + QStringLiteral("/Voice"));
}
QString urlCacheDir() {
    return ensure(root() + QStringLiteral("/URLCache"));
}
QString miniDir() {
    return ensure(root() + QStringLiteral("/mini"));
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
        break;
    }
    return QStringLiteral("file");
}

size_t qHash(const MediaFileItem& item, size_t seed) noexcept {
    return qHashMulti(seed, item.id, item.url, item.name, item.bytes, item.modified,
                      static_cast<int>(item.kind));
}

// --- Measuring and clearing -------------------------------------------------

namespace {

bool isOurTempItem(const QString& name) {
    return name.startsWith(QLatin1StringView("kivo-")) ||
           name.startsWith(QLatin1StringView("kivo_voice")) ||
           name.startsWith(QLatin1StringView("screenshot-")) ||
           name.contains(QLatin1StringView("mini_download"));
}

// Bytes of one cache item: a real folder's files, a regular file's disk
// bytes; links and special files occupy nothing worth reporting.
qint64 itemBytes(const QString& path, const FileTree::Stat& st) {
    if (st.isDir) return FileTree::regularFileBytes(path);
    if (st.isFile) return st.diskBytes();
    return st.allocated;
}

// Items a cleared entry stands for: a folder's direct entries, at least 1.
int itemCount(const QString& path, const FileTree::Stat& st) {
    if (!st.isDir) return 1;
    const auto entries = FileTree::children(path);
    return entries ? std::max<int>(1, static_cast<int>(entries->size())) : 1;
}

qint64 tempKivoBytes() {
    const QString dir = tempDir();
    const auto entries = FileTree::children(dir);
    if (!entries) return 0;
    qint64 total = 0;
    for (const auto& entry : *entries) {
        if (!isOurTempItem(entry.name) || !entry.stat) continue;
        total += itemBytes(dir + u'/' + entry.name, *entry.stat);
    }
    return total;
}

qint64 clearTempKivo(int& count) {
    const QString dir = tempDir();
    const auto entries = FileTree::children(dir);
    if (!entries) return 0;
    qint64 total = 0;
    for (const auto& entry : *entries) {
        if (!isOurTempItem(entry.name)) continue;
        const QString path = dir + u'/' + entry.name;
        if (entry.stat) {
            total += itemBytes(path, *entry.stat);
            count += itemCount(path, *entry.stat);
        }
        FileTree::remove(path);
    }
    return total;
}

qint64 clearDirectoryContents(const QString& dir, int& count) {
    const auto entries = FileTree::children(dir);
    if (!entries) return 0;
    qint64 total = 0;
    for (const auto& entry : *entries) {
        const QString path = dir + u'/' + entry.name;
        if (entry.stat) {
            total += itemBytes(path, *entry.stat);
            count += itemCount(path, *entry.stat);
        } else {
            count += 1;
        }
        FileTree::remove(path);
    }
    QDir().mkpath(dir);
    return total;
}

// The response cache lays out a fixed tree of empty folders of its own, so
// its items are the stored responses (one entry file each), not the
// folder's direct children: an empty cache must not report them as cleared.
qint64 clearURLCache(int& count) {
    const QString dir = urlCacheDir();
    qint64 total = 0;
    FileTree::walk(dir, [&](const QString&, const FileTree::Stat& st) {
        if (!st.isFile) return;
        total += st.diskBytes();
        ++count;
    });
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(dir);
        cache.setMaximumCacheSize(kURLCacheDiskBytes);
        cache.clear();
    }
    if (const auto entries = FileTree::children(dir)) {
        for (const auto& entry : *entries)
            FileTree::remove(dir + u'/' + entry.name);
    }
    QDir().mkpath(dir);
    return total;
}

} // namespace

Breakdown measure() {
    Breakdown b;
    b.mediaBytes = FileTree::regularFileBytes(mediaDir());
    b.avatarBytes = FileTree::regularFileBytes(avatarDir());
    b.miniBytes = FileTree::regularFileBytes(miniDir());
    b.tempBytes = tempKivoBytes();
    // The response cache's own usage is the logical size of its entry files;
    // the folder walk counts the blocks they take. Whichever is larger.
    qint64 urlLogical = 0;
    const qint64 urlAllocated = FileTree::regularFileBytes(urlCacheDir(), &urlLogical);
    b.urlCacheBytes = std::max(urlAllocated, urlLogical);
    b.systemCacheBytes = FileTree::regularFileBytes(systemCachesDir());
    return b;
}

QString clear(bool includeMini) {
    int count = 0;
    qint64 bytes = 0;
    bytes += clearDirectoryContents(mediaDir(), count);
    bytes += clearDirectoryContents(avatarDir(), count);
    std::function<void()> clearer;
    {
        const QMutexLocker locker(&clearerLock());
        clearer = clearerSlot();
    }
    if (clearer) clearer();
    bytes += clearTempKivo(count);
    bytes += clearDirectoryContents(systemCachesDir(), count);
    if (includeMini) bytes += clearDirectoryContents(miniDir(), count);
    bytes += clearURLCache(count);

    if (count == 0 && bytes < 1) return QStringLiteral("暂无缓存");
    return QStringLiteral("已清理 ") + QString::number(count) + QStringLiteral(" 项（") +
           Breakdown::format(bytes) + QStringLiteral("）");
}

QCoro::Task<Breakdown> measureAsync() {
    QFuture<Breakdown> future = QtConcurrent::run(&measure);
    co_return co_await future;
}

QCoro::Task<QString> clearAsync(bool includeMini) {
    QFuture<QString> future = QtConcurrent::run(&clear, includeMini);
    co_return co_await future;
}

void setMemoryCacheClearer(std::function<void()> clearer) {
    const QMutexLocker locker(&clearerLock());
    clearerSlot() = std::move(clearer);
}

// --- Chat media --------------------------------------------------------------

namespace {

struct SplitName {
    QString base;
    QString extension;
};

SplitName stableNameParts(const QUrl& remoteURL, const QString& suggestedName) {
    QString cleaned = suggestedName;
    cleaned.replace(u'/', u'_').replace(u':', u'_').replace(QChar(u'\0'), u'_');

    QString key;
    if (!remoteURL.isEmpty()) {
        const QByteArray digest =
            QCryptographicHash::hash(remoteURL.toEncoded(), QCryptographicHash::Sha256);
        key = QString::fromLatin1(digest.left(8).toHex());
    } else {
        // Seconds alone would give two files of the same name within one
        // second; the random part keeps them apart.
        key = QString::number(QDateTime::currentSecsSinceEpoch()) + u'_' +
              QStringLiteral("%1").arg(static_cast<uint>(QRandomGenerator::system()->generate()), 8,
                                       16, QChar(u'0'));
    }

    const qsizetype dot = cleaned.lastIndexOf(u'.');
    const QString base = dot < 0 ? cleaned : cleaned.left(dot);
    const QString extension = dot < 0 ? QString() : cleaned.mid(dot + 1);
    return {QStringLiteral("kivo-") + key + u'-' + base, extension};
}

QString joinName(const SplitName& parts) {
    return parts.extension.isEmpty() ? parts.base : parts.base + u'.' + parts.extension;
}

// True when the bytes read as UTF-8 text that opens JSON or markup.
bool looksLikeJsonOrMarkup(const QByteArray& head) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(head);
    if (decoder.hasError()) return false;
    return text.startsWith(u'{') || text.startsWith(u'<');
}

} // namespace

QString stableMediaFileName(const QUrl& remoteURL, const QString& suggestedName) {
    return joinName(stableNameParts(remoteURL, suggestedName));
}

std::optional<QString> existingMediaFile(const QUrl& remoteURL, const QString& suggestedName) {
    const QString path = mediaDir() + u'/' + stableMediaFileName(remoteURL, suggestedName);
    const auto st = FileTree::statNoFollow(path);
    if (!st || !st->isFile) return std::nullopt;
    return path;
}

QString ingestChatMedia(const QByteArray& data, const QUrl& remoteURL,
                        const QString& suggestedName) {
    if (data.isEmpty()) throw Error(-1, QStringLiteral("空文件"));
    QString name = stableMediaFileName(remoteURL, suggestedName);
    // The name decides, not the suggested name's own split: "a.b." leaves
    // "kivo-<key>-a.b", which already ends in an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1) {
        if (const auto ext = magicExtension(data.left(16))) name += u'.' + *ext;
    }
    const QString path = mediaDir() + u'/' + name;
    QString error;
    if (!writeAtomically(path, data, &error)) throw Error(1, error);
    return path;
}

namespace {

struct IngestOutcome {
    QString path;
    std::optional<Error> error;
};

IngestOutcome ingestCatching(const QByteArray& data, const QUrl& remoteURL,
                             const QString& suggestedName) {
    try {
        return {ingestChatMedia(data, remoteURL, suggestedName), std::nullopt};
    } catch (const Error& e) {
        return {QString(), e};
    }
}

} // namespace

// The tasks below start their future in a named variable before awaiting
// it: GCC 12 destroys temporaries of a co_await full-expression twice.
QCoro::Task<QString> ingestChatMediaAsync(QByteArray data, QUrl remoteURL, QString suggestedName) {
    QFuture<IngestOutcome> future =
        QtConcurrent::run(&ingestCatching, data, remoteURL, suggestedName);
    const IngestOutcome outcome = co_await future;
    if (outcome.error) throw *outcome.error;
    co_return outcome.path;
}

std::optional<QString> persistCachedResource(const QUrl& remoteURL, const QString& suggestedName) {
    if (const auto existing = existingMediaFile(remoteURL, suggestedName)) return existing;
    if (remoteURL.isEmpty()) return std::nullopt;

    QNetworkDiskCache cache;
    cache.setCacheDirectory(urlCacheDir());
    cache.setMaximumCacheSize(kURLCacheDiskBytes);
    const std::unique_ptr<QIODevice> body(cache.data(remoteURL));
    if (!body) return std::nullopt;
    const QByteArray data = body->readAll();
    if (data.isEmpty() || looksLikeJsonOrMarkup(data.left(8))) return std::nullopt;
    try {
        return ingestChatMedia(data, remoteURL, suggestedName);
    } catch (const Error&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> persistCachedResourceAsync(QUrl remoteURL,
                                                               QString suggestedName) {
    QFuture<std::optional<QString>> future =
        QtConcurrent::run(&persistCachedResource, remoteURL, suggestedName);
    co_return co_await future;
}

QString makeTempFile(const QString& prefix, const QString& ext) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    return mediaDir() + QStringLiteral("/kivo-") + prefix + u'-' +
           QString::number(QDateTime::currentSecsSinceEpoch()) + u'-' + uuid + u'.' + ext;
}

// --- Listing -----------------------------------------------------------------

namespace {

QString kindLabel(Kind kind) {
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
    return {};
}

class MediaListing {
public:
    // A regular file of at least one byte, once per location.
    void offer(const QString& path, const FileTree::Stat& st, const QString& displayName,
               std::optional<qint64> bytes, std::optional<Kind> kind) {
        if (m_seen.contains(path)) return;
        if (!st.isFile || st.size < 1) return;
        m_seen.insert(path);
        MediaFileItem item;
        item.id = QUrl::fromLocalFile(path);
        item.url = item.id;
        item.name = displayName.isEmpty() ? QFileInfo(path).fileName() : displayName;
        item.bytes = bytes.value_or(st.size);
        item.modified =
            st.modified.isValid() ? st.modified : QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        item.kind = kind ? *kind : mediaKind(path);
        m_items.append(item);
    }

    QList<MediaFileItem> sorted() {
        std::stable_sort(
            m_items.begin(), m_items.end(),
            [](const MediaFileItem& a, const MediaFileItem& b) { return a.modified > b.modified; });
        return m_items;
    }

private:
    QSet<QString> m_seen;
    QList<MediaFileItem> m_items;
};

// The response cache keeps each body behind a header in its entry file, so
// the body is read through the cache's own API; the entry file stands for
// the item on disk.
void offerURLCacheEntries(MediaListing& listing) {
    const QString dir = urlCacheDir();
    QNetworkDiskCache cache;
    cache.setCacheDirectory(dir);
    cache.setMaximumCacheSize(kURLCacheDiskBytes);
    const QString prepared = dir + QStringLiteral("/prepared/");
    FileTree::walk(dir, [&](const QString& path, const FileTree::Stat& st) {
        if (!st.isFile || path.startsWith(prepared)) return;
        const QNetworkCacheMetaData meta = cache.fileMetaData(path);
        if (!meta.isValid()) return;
        const std::unique_ptr<QIODevice> body(cache.data(meta.url()));
        if (!body) return;
        const QByteArray head = body->peek(16);
        const auto kind = mediaKindFromMagic(head);
        if (!kind) return;
        QString ext;
        if (*kind == Kind::video)
            ext = QStringLiteral("mp4");
        else if (*kind == Kind::audio)
            ext = QStringLiteral("m4a");
        else
            ext = magicExtension(head).value_or(QStringLiteral("jpg"));
        const QString name =
            kindLabel(*kind) + u'-' + QFileInfo(path).fileName().left(8) + u'.' + ext;
        listing.offer(path, st, name, body->size(), kind);
    });
}

} // namespace

QList<MediaFileItem> listMediaFiles() {
    MediaListing listing;
    FileTree::walk(mediaDir(), [&](const QString& path, const FileTree::Stat& st) {
        listing.offer(path, st, {}, std::nullopt, std::nullopt);
    });
    offerURLCacheEntries(listing);
    return listing.sorted();
}

QCoro::Task<QList<MediaFileItem>> listMediaFilesAsync() {
    QFuture<QList<MediaFileItem>> future = QtConcurrent::run(&listMediaFiles);
    co_return co_await future;
}

// --- Media kinds -------------------------------------------------------------

namespace {

bool startsWithBytes(const QByteArray& data, std::initializer_list<unsigned char> bytes) {
    if (data.size() < static_cast<qsizetype>(bytes.size())) return false;
    qsizetype i = 0;
    for (const unsigned char b : bytes) {
        if (static_cast<unsigned char>(data.at(i++)) != b) return false;
    }
    return true;
}

bool bytesAt(const QByteArray& data, qsizetype offset, const char (&text)[5]) {
    return data.size() >= offset + 4 && data.mid(offset, 4) == QByteArrayView(text, 4);
}

QString ftypBrand(const QByteArray& head) {
    if (head.size() < 12) return {};
    const QByteArray brand = head.mid(8, 4);
    for (const char c : brand) {
        if (static_cast<unsigned char>(c) > 0x7F) return {};
    }
    return QString::fromLatin1(brand).toLower();
}

} // namespace

std::optional<Kind> mediaKindFromMagic(const QByteArray& data) {
    if (data.size() < 4) return std::nullopt;
    const QByteArray head = data.left(12);
    if (startsWithBytes(head, {0xFF, 0xD8, 0xFF})) return Kind::image;
    if (startsWithBytes(head, {0x89, 0x50, 0x4E, 0x47})) return Kind::image;
    if (bytesAt(head, 0, "GIF8")) return Kind::image;
    if (bytesAt(head, 0, "RIFF") && bytesAt(head, 8, "WEBP")) return Kind::image;
    if (bytesAt(head, 4, "ftyp")) {
        const QString brand = ftypBrand(head);
        for (const char* image : {"heic", "mif1", "msf1"}) {
            if (brand.contains(QLatin1StringView(image))) return Kind::image;
        }
        for (const char* audio : {"m4a", "mp4a"}) {
            if (brand.contains(QLatin1StringView(audio))) return Kind::audio;
        }
        return Kind::video;
    }
    if (head.startsWith("ID3")) return Kind::audio;
    if (static_cast<unsigned char>(head.at(0)) == 0xFF &&
        static_cast<unsigned char>(head.at(1)) >= 0xE0)
        return Kind::audio;
    if (bytesAt(head, 0, "caff")) return Kind::audio;
    if (bytesAt(head, 0, "RIFF") && bytesAt(head, 8, "WAVE")) return Kind::audio;
    return std::nullopt;
}

std::optional<Kind> mediaKindFromMagicFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return mediaKindFromMagic(file.read(16));
}

std::optional<QString> magicExtension(const QByteArray& head) {
    const auto kind = mediaKindFromMagic(head);
    if (!kind) return std::nullopt;
    switch (*kind) {
    case Kind::image:
        if (startsWithBytes(head, {0x89, 0x50, 0x4E, 0x47})) return QStringLiteral("png");
        if (bytesAt(head, 0, "GIF8")) return QStringLiteral("gif");
        if (bytesAt(head, 8, "WEBP")) return QStringLiteral("webp");
        return QStringLiteral("jpg");
    case Kind::video:
        return QStringLiteral("mp4");
    case Kind::audio:
        return QStringLiteral("m4a");
    case Kind::file:
        break;
    }
    return std::nullopt;
}

Kind mediaKind(const QString& path) {
    static const QSet<QString> images{"png", "jpg", "jpeg", "gif", "webp", "heic", "bmp"};
    static const QSet<QString> videos{"mp4", "mov", "m4v", "avi"};
    static const QSet<QString> audios{"mp3", "m4a", "aac", "wav", "amr", "caf"};
    const QString ext = QFileInfo(path).suffix().toLower();
    if (images.contains(ext)) return Kind::image;
    if (videos.contains(ext)) return Kind::video;
    if (audios.contains(ext)) return Kind::audio;
    return mediaKindFromMagicFile(path).value_or(Kind::file);
}

// --- Helpers -----------------------------------------------------------------

bool writeAtomically(const QString& path, const QByteArray& data, QString* error) {
    // The rename below replaces a link at the path, but the save file would
    // first resolve it and write to its target: take the link away first.
    if (const auto st = FileTree::statNoFollow(path); st && st->isLink) QFile::remove(path);
    QSaveFile file(path);
    const auto fail = [&] {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail();
    if (file.write(data) != data.size()) return fail();
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kivo::AppCache
