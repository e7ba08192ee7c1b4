#pragma once

#include "services/avatars/image_memory_cache.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QTimer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace kivo {

// How a picture fills the box it is drawn in.
enum class PictureFit {
    contain, // the whole picture, scaled down to fit inside the box
    cover,   // the centred part of the picture that fills the box
};

enum class PictureState {
    loading,
    loaded,
    failed,
};

struct RemotePicture {
    PictureState state = PictureState::loading;
    QImage image; // set when loaded
};

// Remote pictures of the message list (stickers, images, covers, card
// pictures), painted by rows that keep no state. A row asks while it paints;
// the loader answers at once from memory or starts the work and later names
// the rows that asked, so that only they repaint. Each URL is downloaded once
// through the shared URL cache (so that the media cache can copy the bytes),
// however many rows ask meanwhile; the session cookie goes only to the
// server's own origins. Decoding and scaling run on the thread pool, at no
// more than the size the picture is drawn: a picture of any size costs what
// its box costs. Main thread only.
class RemotePictureLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMemoryCountLimit = 600;
    static constexpr qint64 kMemoryCostLimit = 100'663'296; // 96 MiB of decoded pixels
    // Pictures whose loading failed are remembered up to this count, then
    // all forgotten (and tried again when asked).
    static constexpr int kFailedLimit = 2000;
    // No picture is decoded from more pixels than this, whatever its box.
    static constexpr qint64 kMaxSourcePixels = 64'000'000;

    // The process-wide loader, created on first use on the GUI thread.
    static RemotePictureLoader& shared();

    explicit RemotePictureLoader(QObject* parent = nullptr);
    ~RemotePictureLoader() override;

    // The picture at url for a box of `box` device pixels. While it is not in
    // memory this starts loading it (once per URL and box) and remembers
    // rowKey, which picturesArrived names when it is ready or has failed.
    RemotePicture picture(const QUrl& url, QSize box, PictureFit fit, qint64 rowKey);
    // What picture() would answer now, starting nothing.
    RemotePicture peek(const QUrl& url, QSize box, PictureFit fit) const;
    // The picture's own size in pixels, once one of its decodes has read it.
    std::optional<QSize> naturalSize(const QUrl& url) const;

    // Forgets every picture in memory and every failure. Loads in flight
    // still finish and answer their rows.
    void clear();

    // How many network requests this loader has started (redirects
    // included), for tests.
    int requestsStarted() const { return m_requestsStarted; }

    // The decode of one picture's bytes for one box: a null image when the
    // bytes are no PNG, JPEG, GIF, WebP or BMP, or too large. `natural`
    // receives the picture's own size when it can be read.
    static QImage decode(const QByteArray& bytes, QSize box, PictureFit fit,
                         QSize* natural = nullptr);

Q_SIGNALS:
    // Rows whose pictures arrived or failed; emitted at most once per turn of
    // the event loop. An image row may change its size.
    void picturesArrived(const QSet<qint64>& rowKeys);

private:
    struct Variant {
        QSize box;
        PictureFit fit = PictureFit::contain;
    };
    struct Job {
        QUrl url;
        QHash<QString, Variant> variants; // by variant key
        QSet<qint64> rows;
    };

    static QString urlKey(const QUrl& url);
    static QString variantKey(const QString& urlKey, QSize box, PictureFit fit);
    QNetworkAccessManager* network();
    QCoro::Task<QByteArray> download(QUrl url);
    QCoro::Task<> run(QString key);
    void finish(const QString& key, const QHash<QString, QImage>& images, QSize natural);
    void repaintLater(const QSet<qint64>& rows);

    ImageMemoryCache m_memory{kMemoryCountLimit, kMemoryCostLimit};
    QSet<QString> m_failed; // URL keys
    QHash<QString, QSize> m_natural;
    QHash<QString, Job> m_jobs; // by URL key
    QSet<qint64> m_waitingRows;
    QTimer m_repaintTimer;
    QNetworkAccessManager* m_network = nullptr;
    int m_requestsStarted = 0;
};

} // namespace kivo
