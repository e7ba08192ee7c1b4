#pragma once

#include "network/read_limit.h"
#include "services/avatars/image_memory_cache.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kivo {

// Remote avatars in three tiers: decoded images in memory, the downloaded
// bytes on disk (AppCache::avatarDir, one file per URL) and the network.
// However many views ask for one URL at a time, it is downloaded once.
// Images are decoded at the size they are drawn, cut to the centred square
// a view shows, so a picture of any legal size costs a few kilobytes; only
// PNG, JPEG, GIF and WebP are decoded (an SVG could load local files).
// Downloads take the path and the bounds of every other remote picture.
class AvatarImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kMemoryCountLimit = 400;
    static constexpr qint64 kMemoryCostLimit = 50'331'648; // 48 MiB of decoded pixels
    // Decoded sides, in device pixels: a view's side is rounded up to a power
    // of two in this range, so views of nearby sizes share one image.
    static constexpr int kSmallestSide = 32;
    static constexpr int kLargestSide = 512;
    // For callers that do not say how large they draw.
    static constexpr int kDefaultSide = 256;

    // The process-wide instance, created on first use on the GUI thread.
    // Clearing the application cache empties it.
    static AvatarImageCache& shared();

    explicit AvatarImageCache(QObject* parent = nullptr);
    ~AvatarImageCache() override;

    // SHA-256 of the URL's text as 64 lower-case hex digits.
    static QString cacheKey(const QUrl& url);
    // avatarDir/<key>.img
    static QString diskPath(const QString& key);
    // The side an image is decoded at for a view of `side` device pixels.
    static int decodeSide(int side);

    // The avatar at url for a square of `side` device pixels (at most
    // decodeSide(side) on each edge, never enlarged), or a null image when it
    // cannot be had; never throws. Call it on this object's thread: disk
    // reads, decoding and writes run on the thread pool, the download on this
    // thread's loop.
    QCoro::Task<QImage> image(QUrl url, int side = kDefaultSide);

    // The memory tier alone; from any thread.
    std::optional<QImage> memoryImage(const QUrl& url, int side = kDefaultSide);

    // Drops every image in memory and forgets the downloads in flight
    // (they still finish, write their files and answer their waiters).
    // From any thread.
    void clear();

    const ImageMemoryCache& memory() const { return m_memory; }

    // The bounds of one download, redirects included: those of every
    // picture unless a test sets others.
    ReadLimit readLimit() const { return m_readLimit; }
    void setReadLimit(ReadLimit limit) { m_readLimit = limit; }

private:
    struct Download;

    QNetworkAccessManager* network();
    static QCoro::Task<> runDownload(QPointer<AvatarImageCache> self, QUrl url, QString key,
                                     std::shared_ptr<Download> download);

    ImageMemoryCache m_memory{kMemoryCountLimit, kMemoryCostLimit};
    QMutex m_lock; // guards m_inflight
    QHash<QString, std::shared_ptr<Download>> m_inflight;
    QNetworkAccessManager* m_network = nullptr;
    ReadLimit m_readLimit = defaultReadLimit(AnswerKind::image);
};

} // namespace kivo
