/*
 * Draws a video at a fixed size as a cover box with a play symbol, and a caption beneath. The
 * cover comes from the picture loader when the message has one; until it loads, or without one, a
 * dark rounded box stands in. Clicking plays the message's video address, not its cover.
 */
#include "views/chat/bubbles/video_body.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"

#include <QPainter>

namespace kivo {

namespace {
using namespace BubbleBodyStyle;

QFont captionFont() {
    return BodyPaint::font(kVideoCaptionSize);
}
} // namespace

QSize VideoBody::sizeFor(const ChatMessage&, const BodyContext&) const {
    // Box height, the gap and one caption line, matching where paint puts the caption.
    return {kVideoWidth, kVideoHeight + kVideoSpacing + BodyPaint::lineHeight(captionFont())};
}

void VideoBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                      const BodyContext& context) const {
    const QRectF box(rect.left(), rect.top(), kVideoWidth, kVideoHeight);
    const auto cover = message.videoCoverURL();
    // Starting as failed makes a message without a cover or a loader fall to the dark fill.
    RemotePicture picture{PictureState::failed, {}};
    if (cover && context.pictures) {
        picture = context.pictures->picture(*cover, BodyPaint::deviceBox(box.size(), painter),
                                            PictureFit::cover, context.rowKey);
    }
    if (picture.state == PictureState::loaded) {
        BodyPaint::drawPicture(painter, picture.image, box, PictureFit::cover, kMediaRadius);
    } else {
        // A cover that is still loading or has failed uses one opacity; no cover at all uses
        // another.
        const qreal opacity = cover ? kVideoCoverWaitOpacity : kVideoNoCoverOpacity;
        BodyPaint::fillRounded(painter, box, kMediaRadius,
                               BodyPaint::withOpacity(Qt::black, opacity));
    }
    const QRectF play(box.center().x() - kVideoPlaySize / 2.0,
                      box.center().y() - kVideoPlaySize / 2.0, kVideoPlaySize, kVideoPlaySize);
    BodyPaint::drawSymbol(painter, QStringLiteral("play.circle.fill"), play, Qt::white);
    BodyPaint::drawLines(painter, QPointF(rect.left(), box.bottom() + kVideoSpacing),
                         {QString::fromUtf16(kCaption)}, captionFont(), BodyPaint::secondaryText());
}

BodyAction VideoBody::actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                               const BodyContext&) const {
    const auto url = message.videoURL();
    // Outside the body, or with no video address, nothing happens.
    if (!QRect(QPoint(0, 0), size).contains(point) || !url) return {};
    BodyAction action;
    action.kind = BodyAction::Kind::PlayVideo;
    action.url = *url;
    return action;
}

} // namespace kivo
