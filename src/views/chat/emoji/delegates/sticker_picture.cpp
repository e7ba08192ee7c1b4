/*
 * Paints one picture clipped to a rounded box. It asks the loader for the image and, once the
 * image is loaded, draws it over the whole box; until then it fills the placeholder colour.
 */
#include "views/chat/emoji/delegates/sticker_picture.h"

#include "services/avatars/remote_picture_loader.h"
#include "views/chat/emoji/emoji_style.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

void paintStickerPicture(QPainter& painter, const QRectF& box, const QUrl& url, qreal radius,
                         RemotePictureLoader* loader) {
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // The state is saved so that the clip and the render hints end at the restore below and do not
    // reach the caller's later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clip, Qt::IntersectClip);
    QImage image;
    if (url.isValid() && loader) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The request is made in device pixels so the image stays sharp: a 52-point box at ratio 2
        // asks for 104×104.
        const QSize pixels = (box.size() * ratio).toSize();
        const RemotePicture picture = loader->picture(url, pixels, PictureFit::cover, 0);
        if (picture.state == PictureState::loaded) image = picture.image;
    }
    if (image.isNull())
        painter.fillRect(box, EmojiStyle::placeholderFill());
    else
        painter.drawImage(box, image);
    painter.restore();
}

} // namespace kivo
