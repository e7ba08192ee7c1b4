/*
 * Shows a sticker as its remote picture at the message's emotion size. sizeFor only peeks at the
 * picture loader, while paint requests the picture for the row's key at device pixel size. When
 * the picture has failed, both switch to the text fallback, so the measured size matches what is
 * drawn.
 */
#include "views/chat/bubbles/sticker_body.h"

#include "config/app_config.h"
#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/body_text_fallback.h"
#include "views/chat/bubbles/bubble_body_style.h"

#include <QPainter>

#include <cmath>

namespace kivo {

namespace {
RemotePicture stateOf(const std::optional<QUrl>& url, const QSize& box,
                      const BodyContext& context) {
    // No address counts as failed, so the row is measured for the fallback text; with no loader
    // the default picture is returned.
    if (!url) return {PictureState::failed, {}};
    if (!context.pictures) return {};
    return context.pictures->peek(*url, box, PictureFit::contain);
}
} // namespace

std::optional<QUrl> StickerBody::urlOf(const ChatMessage& message) {
    const auto path = message.emotionRelativePath();
    if (!path || path->isEmpty()) return std::nullopt;
    // A missing or empty relative path gives no address.
    return AppConfig::resolveResourceURL(path);
}

QSize StickerBody::frameOf(const ChatMessage& message) {
    const QSizeF size = message.emotionSize();
    // Each side is rounded to the nearest whole point.
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

QSize StickerBody::sizeFor(const ChatMessage& message, const BodyContext& context) const {
    const auto url = urlOf(message);
    if (stateOf(url, frameOf(message), context).state == PictureState::failed)
        return BodyTextFallback::sizeOf(QString::fromUtf16(kFallback), context.maxWidth);
    return frameOf(message);
}

void StickerBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                        const BodyContext& context) const {
    const auto url = urlOf(message);
    if (!url) return BodyTextFallback::paint(painter, rect, QString::fromUtf16(kFallback));
    RemotePicture picture;
    if (context.pictures) {
        const QSize box = BodyPaint::deviceBox(frameOf(message), painter);
        picture = context.pictures->picture(*url, box, PictureFit::contain, context.rowKey);
    }
    // While loading, a spinner sits in the middle of the sticker's frame.
    switch (picture.state) {
    case PictureState::loaded:
        BodyPaint::drawPicture(painter, picture.image, rect, PictureFit::contain, 0);
        break;
    case PictureState::failed:
        BodyTextFallback::paint(painter, rect, QString::fromUtf16(kFallback));
        break;
    case PictureState::loading:
        BodyPaint::drawSpinner(painter, QRectF(rect).center(),
                               BubbleBodyStyle::kStickerLoadingSide);
        break;
    }
}

} // namespace kivo
