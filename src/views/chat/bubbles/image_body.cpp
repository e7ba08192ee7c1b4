/*
 * Sizes and paints an image message from the remote picture loader. It falls back to short text
 * when there is no address or the load failed, and shows a spinner while loading. sizeFor only
 * reads what the loader already knows through peek and naturalSize. paint requests the picture
 * with the row key so that a later arrival can repaint that row. After a loaded paint, persistOnce
 * hands the image to the media cache.
 */
#include "views/chat/bubbles/image_body.h"

#include "storage/app_cache.h"
#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/body_text_fallback.h"
#include "views/chat/bubbles/bubble_body_style.h"

#include <QPainter>
#include <QSet>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

// Images already handed to the media cache in this run, by their cached
// name: a row repaints often, but its image is copied once.
constexpr qsizetype kPersistedLimit = 4096;

// Bound for a loaded picture: the width is capped by maxWidth when set, and the height is always
// kImageMaxSide.
QSize boundOf(int maxWidth) {
    const int width = maxWidth > 0 ? std::min(kImageMaxSide, maxWidth) : kImageMaxSide;
    return {width, kImageMaxSide};
}

QSize loadingSize(int maxWidth) {
    const int side = maxWidth > 0 ? std::min(kImageLoadingSide, maxWidth) : kImageLoadingSide;
    return {side, side};
}

// The key joins the name and the URL with a newline. Once the set reaches kPersistedLimit it is
// emptied whole, so an image may be handed over again later.
void persistOnce(const QUrl& url, const QString& name) {
    static QSet<QString> persisted;
    const QString key = name + u'\n' + url.toString();
    if (persisted.contains(key)) return;
    if (persisted.size() >= kPersistedLimit) persisted.clear();
    persisted.insert(key);
    // Runs on the thread pool; the outcome is not needed.
    AppCache::persistCachedResourceAsync(url, name);
}

} // namespace

QString ImageBody::suggestedName(const ChatMessage& message) {
    // Without a mid the name uses "x"; for example, mid 42 gives "image-42.jpg".
    const QString id = message.mid ? QString::number(*message.mid) : QStringLiteral("x");
    return QStringLiteral("image-") + id + QStringLiteral(".jpg");
}

QSize ImageBody::fittedSize(const QSize& natural, int maxWidth) {
    if (natural.isEmpty()) return loadingSize(maxWidth);
    // expandedTo keeps a very thin image visible: with a 200×200 bound, 4000×10 scales to 200×0
    // and is raised to 200×1.
    return natural.scaled(boundOf(maxWidth), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize ImageBody::sizeFor(const ChatMessage& message, const BodyContext& context) const {
    const auto url = message.imageURL();
    if (!url) return BodyTextFallback::sizeOf(QString::fromUtf16(kNoImage), context.maxWidth);
    // The order of checks matters. Without a loader the loading square is kept; a failure seen by
    // peek switches to the failed text's size; a known natural size then gives the fitted size.
    if (!context.pictures) return loadingSize(context.maxWidth);
    if (context.pictures->peek(*url, {kImageMaxSide, kImageMaxSide}, PictureFit::contain).state ==
        PictureState::failed)
        return BodyTextFallback::sizeOf(QString::fromUtf16(kFailed), context.maxWidth);
    if (const auto natural = context.pictures->naturalSize(*url))
        return fittedSize(*natural, context.maxWidth);
    return loadingSize(context.maxWidth);
}

void ImageBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                      const BodyContext& context) const {
    const auto url = message.imageURL();
    if (!url) return BodyTextFallback::paint(painter, rect, QString::fromUtf16(kNoImage));
    RemotePicture picture;
    if (context.pictures) {
        // The request box is in device pixels, so the picture is fetched at the screen's density.
        const QSize box = BodyPaint::deviceBox(QSizeF(kImageMaxSide, kImageMaxSide), painter);
        picture = context.pictures->picture(*url, box, PictureFit::contain, context.rowKey);
    }
    switch (picture.state) {
    case PictureState::loaded:
        // persistOnce is reached only on the loaded branch, so failed or pending pictures are
        // never handed to the media cache.
        BodyPaint::drawPicture(painter, picture.image, rect, PictureFit::contain, kMediaRadius);
        persistOnce(*url, suggestedName(message));
        break;
    case PictureState::failed:
        BodyTextFallback::paint(painter, rect, QString::fromUtf16(kFailed));
        break;
    case PictureState::loading:
        BodyPaint::drawSpinner(painter, QRectF(rect).center(), kSpinnerSide);
        break;
    }
}

} // namespace kivo
