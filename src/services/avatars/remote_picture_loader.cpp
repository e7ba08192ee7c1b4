/*
 * Loads remote pictures for message-list rows at the boxes they are drawn in. picture() answers at
 * once from peek (the memory tier and the failed set); otherwise it joins or starts one job per
 * URL. The job's run() downloads the bytes once and decodes every requested box on the thread pool
 * until none is left. finish() then stores the images, failures and natural size, and schedules
 * one batched picturesArrived for the rows that asked.
 */
#include "services/avatars/remote_picture_loader.h"

#include "network/read_limit.h"
#include "services/avatars/picture_download.h"
#include "storage/app_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFuture>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <utility>

namespace kivo {

namespace {

// QImageReader's own bound on one allocation, in MiB.
constexpr int kAllocationLimitMiB = 256;

bool isPictureFormat(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "gif" || format == "webp" ||
           format == "bmp";
}

using Decodes = QHash<QString, QImage>;
struct DecodeResult {
    Decodes images;
    QSize natural;
};

// Runs on the thread pool. boxes and fits are parallel lists, so the i-th fit belongs to the i-th
// box, and each result is stored under that box's variant key. Every box decodes the same bytes,
// so any valid natural size will do.
DecodeResult decodeAll(const QByteArray& bytes, const QList<std::pair<QString, QSize>>& boxes,
                       const QList<PictureFit>& fits) {
    DecodeResult result;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QSize natural;
        result.images.insert(
            boxes[i].first, RemotePictureLoader::decode(bytes, boxes[i].second, fits[i], &natural));
        if (natural.isValid()) result.natural = natural;
    }
    return result;
}

} // namespace

RemotePictureLoader& RemotePictureLoader::shared() {
    static RemotePictureLoader* const instance = [] {
        auto* loader = new RemotePictureLoader(QCoreApplication::instance());
        return loader;
    }();
    return *instance;
}

RemotePictureLoader::RemotePictureLoader(QObject* parent)
    : QObject(parent) {
    // A zero-interval single-shot timer gathers the rows finished within one pass of the event
    // loop into a single signal. std::exchange empties the set before emitting, so rows added by
    // receivers start a new batch.
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(0);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] {
        QSet<qint64> rows = std::exchange(m_waitingRows, {});
        if (!rows.isEmpty()) Q_EMIT picturesArrived(rows);
    });
}

RemotePictureLoader::~RemotePictureLoader() = default;

QString RemotePictureLoader::urlKey(const QUrl& url) {
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
}

// A 120×80 cover box gives "<urlKey>@120x80c" and a contain box gives "…f". Each box and fit of
// one URL is cached apart, while m_failed uses urlKey alone.
QString RemotePictureLoader::variantKey(const QString& urlKey, QSize box, PictureFit fit) {
    return urlKey + u'@' + QString::number(box.width()) + u'x' + QString::number(box.height()) +
           (fit == PictureFit::cover ? u'c' : u'f');
}

QImage RemotePictureLoader::decode(const QByteArray& bytes, QSize box, PictureFit fit,
                                   QSize* natural) {
    if (bytes.isEmpty() || box.width() <= 0 || box.height() <= 0) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMiB);
    if (!isPictureFormat(reader.format())) return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    if (qint64(size.width()) * size.height() > kMaxSourcePixels) return {};
    if (natural) *natural = size;

    QSize target = size;
    if (fit == PictureFit::contain) {
        // Contain only shrinks: a 400×300 picture in a 200×200 box becomes 200×150, while a 100×50
        // picture keeps its size.
        if (size.width() > box.width() || size.height() > box.height())
            target = size.scaled(box, Qt::KeepAspectRatio);
    } else {
        // The centred part with the box's shape, never enlarged.
        const QSize part = box.scaled(size, Qt::KeepAspectRatio);
        // A 100×100 box over a 400×300 picture gives a 300×300 part clipped at (50, 0), and the
        // target becomes the box. Over an 80×60 picture the part is 60×60 and stays 60×60: cut to
        // shape, never enlarged.
        if (part != size) {
            reader.setClipRect(QRect((size.width() - part.width()) / 2,
                                     (size.height() - part.height()) / 2, part.width(),
                                     part.height()));
        }
        target = part.width() > box.width() ? box : part;
    }
    // Scaling can round a side to zero: 10000×1 contained in 100×100 gives 100×0.
    target = target.expandedTo(QSize(1, 1));
    if (target != size) reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() > target.width() || image.height() > target.height())
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

RemotePicture RemotePictureLoader::peek(const QUrl& url, QSize box, PictureFit fit) const {
    if (!PictureDownload::isWebURL(url)) return {PictureState::failed, {}};
    const QString key = urlKey(url);
    if (auto hit = const_cast<ImageMemoryCache&>(m_memory).object(variantKey(key, box, fit)))
        return {PictureState::loaded, *hit};
    // A memory hit is checked first, so boxes already decoded still show. Otherwise the default
    // RemotePicture is returned, which picture() reads as loading.
    if (m_failed.contains(key)) return {PictureState::failed, {}};
    return {};
}

std::optional<QSize> RemotePictureLoader::naturalSize(const QUrl& url) const {
    const auto it = m_natural.constFind(urlKey(url));
    if (it == m_natural.constEnd()) return std::nullopt;
    return *it;
}

RemotePicture RemotePictureLoader::picture(const QUrl& url, QSize box, PictureFit fit,
                                           qint64 rowKey) {
    RemotePicture known = peek(url, box, fit);
    if (known.state != PictureState::loading) return known;

    const QString key = urlKey(url);
    // Joins the job in flight for this URL or creates one. Only a fresh job calls run(), so many
    // rows and boxes for one URL cost one download; the variants and rows added here reach run's
    // loop while the job stays in m_jobs.
    const auto [it, fresh] = [&] {
        auto found = m_jobs.find(key);
        if (found != m_jobs.end()) return std::pair{found, false};
        return std::pair{m_jobs.insert(key, Job{url, {}, {}}), true};
    }();
    it->variants.insert(variantKey(key, box, fit), Variant{box, fit});
    it->rows.insert(rowKey);
    if (fresh) run(key);
    return known;
}

void RemotePictureLoader::clear() {
    m_memory.clear();
    m_failed.clear();
    m_natural.clear();
}

QNetworkAccessManager* RemotePictureLoader::network() {
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCache(AppCache::makeURLCache());
        // Redirects are followed here, so that each hop gets its own headers.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return m_network;
}

QCoro::Task<QByteArray> RemotePictureLoader::download(QUrl url) {
    const QPointer<RemotePictureLoader> self(this);
    // The task is made before it is awaited: GCC 12 destroys the temporaries
    // of a co_await full-expression twice, and the counting lambda holds a
    // guarded pointer whose shared count would be released once too often.
    std::function<void()> countRequest = [self] {
        if (self) ++self->m_requestsStarted;
    };
    QCoro::Task<QByteArray> fetching = PictureDownload::fetch(
        network(), url, defaultReadLimit(AnswerKind::image), std::move(countRequest));
    co_return co_await fetching;
}

QCoro::Task<> RemotePictureLoader::run(QString key) {
    const QPointer<RemotePictureLoader> self(this);
    const QUrl url = m_jobs.value(key).url;
    QCoro::Task<QByteArray> fetching = download(url);
    const QByteArray bytes = co_await fetching;
    if (!self) co_return;

    // Rows may ask for further boxes while a decode runs: decode until none
    // is left undone.
    QHash<QString, QImage> images;
    QSize natural;
    // Each pass decodes only the variants not yet in images. For example, a 64×64 box asked for
    // while a 128×128 decode runs is decoded in the next pass.
    for (;;) {
        const auto it = self->m_jobs.constFind(key);
        if (it == self->m_jobs.constEnd()) co_return;
        QList<std::pair<QString, QSize>> boxes;
        QList<PictureFit> fits;
        for (auto v = it->variants.constBegin(); v != it->variants.constEnd(); ++v) {
            if (images.contains(v.key())) continue;
            boxes.append({v.key(), v->box});
            fits.append(v->fit);
        }
        if (boxes.isEmpty()) break;
        // When the download failed, every box gets a null image, and finish records the URL as
        // failed. The next pass finds nothing left and leaves the loop.
        if (bytes.isEmpty()) {
            for (const auto& box : boxes)
                images.insert(box.first, QImage());
            continue;
        }
        QFuture<DecodeResult> decoding = QtConcurrent::run(&decodeAll, bytes, boxes, fits);
        const DecodeResult decoded = co_await decoding;
        if (!self) co_return;
        images.insert(decoded.images);
        if (decoded.natural.isValid()) natural = decoded.natural;
    }
    self->finish(key, images, natural);
}

void RemotePictureLoader::finish(const QString& key, const QHash<QString, QImage>& images,
                                 QSize natural) {
    // take() removes the job, so a later request that misses both caches starts a new download.
    const Job job = m_jobs.take(key);
    if (m_natural.size() > kFailedLimit) m_natural.clear();
    if (natural.isValid()) m_natural.insert(key, natural);
    if (m_failed.size() > kFailedLimit) m_failed.clear();
    // Bytes that fail to decode for one box fail for every box.
    for (auto it = images.constBegin(); it != images.constEnd(); ++it) {
        // A single null image puts the URL in m_failed, so peek answers failed for every box not
        // already in memory.
        if (it->isNull())
            m_failed.insert(key);
        else
            m_memory.insert(it.key(), *it);
    }
    repaintLater(job.rows);
}

void RemotePictureLoader::repaintLater(const QSet<qint64>& rows) {
    m_waitingRows.unite(rows);
    if (!m_repaintTimer.isActive()) m_repaintTimer.start();
}

} // namespace kivo
