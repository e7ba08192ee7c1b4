#include "services/avatars/avatar_image_cache.h"

#include "services/avatars/picture_download.h"
#include "storage/app_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QFuture>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace kivo {

namespace {

std::atomic<AvatarImageCache*> g_shared{nullptr};

// What an avatar can be. Decided from the bytes, never from a name.
bool isAvatarFormat(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "gif" || format == "webp";
}

// The centred square of the image, decoded at no more than `side` pixels a
// edge: what a view draws (aspect fill), and nothing it would not draw.
QImage decoded(QIODevice* device, int side) {
    QImageReader reader(device);
    if (!isAvatarFormat(reader.format())) return {};
    const QSize size = reader.size();
    if (size.isValid()) {
        const int edge = std::min(size.width(), size.height());
        if (edge <= 0) return {};
        if (size.width() != size.height()) {
            reader.setClipRect(
                QRect((size.width() - edge) / 2, (size.height() - edge) / 2, edge, edge));
        }
        if (edge > side) reader.setScaledSize(QSize(side, side));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0) return {};
    // A format that could not tell its size beforehand is cut down now.
    if (image.width() > side || image.height() > side) {
        image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const int edge = std::min(image.width(), image.height());
        image = image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
    }
    return image;
}

QImage readDiskImage(const QString& key, int side) {
    QFile file(AvatarImageCache::diskPath(key));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decoded(&file, side);
}

// The bytes are kept as they came, not re-encoded; a failed write only
// costs a download next time.
QImage decodeAndStore(const QByteArray& body, const QString& key, int side) {
    QBuffer buffer;
    buffer.setData(body);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImage image = decoded(&buffer, side);
    if (!image.isNull()) AppCache::writeAtomically(AvatarImageCache::diskPath(key), body);
    return image;
}

QString memoryKey(const QString& key, int side) {
    return key + u'@' + QString::number(side);
}

} // namespace

// One download, shared by every caller that asks for its URL meanwhile.
struct AvatarImageCache::Download {
    QPromise<void> promise;
    QFuture<void> done;
    int side = kDefaultSide; // what `result` was decoded at
    QImage result;
};

AvatarImageCache& AvatarImageCache::shared() {
    static AvatarImageCache* const instance = [] {
        auto* cache = new AvatarImageCache(QCoreApplication::instance());
        g_shared = cache;
        AppCache::setMemoryCacheClearer([] {
            if (AvatarImageCache* c = g_shared.load()) c->clear();
        });
        return cache;
    }();
    return *instance;
}

AvatarImageCache::AvatarImageCache(QObject* parent)
    : QObject(parent) {
}

AvatarImageCache::~AvatarImageCache() {
    AvatarImageCache* self = this;
    if (g_shared.compare_exchange_strong(self, nullptr)) AppCache::setMemoryCacheClearer({});
}

QString AvatarImageCache::cacheKey(const QUrl& url) {
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
}

QString AvatarImageCache::diskPath(const QString& key) {
    return AppCache::avatarDir() + u'/' + key + QStringLiteral(".img");
}

int AvatarImageCache::decodeSide(int side) {
    int decoded = kSmallestSide;
    while (decoded < side && decoded < kLargestSide)
        decoded *= 2;
    return decoded;
}

std::optional<QImage> AvatarImageCache::memoryImage(const QUrl& url, int side) {
    if (url.isEmpty()) return std::nullopt;
    return m_memory.object(memoryKey(cacheKey(url), decodeSide(side)));
}

void AvatarImageCache::clear() {
    m_memory.clear();
    const QMutexLocker locker(&m_lock);
    m_inflight.clear();
}

QNetworkAccessManager* AvatarImageCache::network() {
    if (!m_network) {
        // Its own manager: avatars may live on any host, and the session
        // cookie and device headers must not travel there.
        m_network = new QNetworkAccessManager(this);
        m_network->setCache(AppCache::makeURLCache());
    }
    return m_network;
}

QCoro::Task<QImage> AvatarImageCache::image(QUrl url, int side) {
    if (url.isEmpty() || !url.isValid()) co_return QImage();
    const QString key = cacheKey(url);
    const int decodedSide = decodeSide(side);
    const QString inMemory = memoryKey(key, decodedSide);
    if (auto hit = m_memory.object(inMemory)) co_return *hit;

    const QPointer<AvatarImageCache> self(this);
    // Futures are awaited from named variables: GCC 12 destroys temporaries
    // of a co_await full-expression twice.
    QFuture<QImage> diskRead = QtConcurrent::run(&readDiskImage, key, decodedSide);
    const QImage fromDisk = co_await diskRead;
    if (!self) co_return fromDisk;
    if (!fromDisk.isNull()) {
        m_memory.insert(inMemory, fromDisk);
        co_return fromDisk;
    }

    std::shared_ptr<Download> download;
    bool starts = false;
    {
        const QMutexLocker locker(&m_lock);
        download = m_inflight.value(key);
        if (!download) {
            // A download that finished while this caller read the disk has
            // already left its image in memory: no second request for it.
            if (auto hit = m_memory.object(inMemory)) co_return *hit;
            download = std::make_shared<Download>();
            download->side = decodedSide;
            download->promise.start();
            download->done = download->promise.future();
            m_inflight.insert(key, download);
            starts = true;
        }
    }
    if (starts) runDownload(self, url, key, download);

    co_await download->done;

    if (self) {
        const QMutexLocker locker(&self->m_lock);
        // Only this download's entry: after a clear the key may already
        // belong to a newer one.
        if (self->m_inflight.value(key) == download) self->m_inflight.remove(key);
    }
    QImage result = download->result;
    // The download decoded for its first caller's size; another size is
    // decoded from the file it wrote.
    if (!result.isNull() && download->side != decodedSide) {
        QFuture<QImage> resizing = QtConcurrent::run(&readDiskImage, key, decodedSide);
        const QImage resized = co_await resizing;
        if (!resized.isNull()) result = resized;
    }
    if (self && !result.isNull()) self->m_memory.insert(inMemory, result);
    co_return result;
}

QCoro::Task<> AvatarImageCache::runDownload(QPointer<AvatarImageCache> self, QUrl url, QString key,
                                            std::shared_ptr<Download> download) {
    QImage result;
    if (self) {
        QCoro::Task<QByteArray> fetching =
            PictureDownload::fetch(self->network(), url, self->m_readLimit);
        const QByteArray body = co_await fetching;
        if (!body.isEmpty()) {
            QFuture<QImage> stored = QtConcurrent::run(&decodeAndStore, body, key, download->side);
            result = co_await stored;
        }
    }
    download->result = result;
    download->promise.finish();
}

} // namespace kivo
