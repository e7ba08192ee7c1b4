#pragma once

#include <QRectF>
#include <QUrl>

class QPainter;

namespace kivo {

class RemotePictureLoader;

// A sticker or a pack cover, scaled to fill a rounded square and clipped to
// it; the grey placeholder without a URL, while it loads and when it fails.
// Asking starts the download, so only painted tiles fetch their pictures.
void paintStickerPicture(QPainter& painter, const QRectF& box, const QUrl& url, qreal radius,
                         RemotePictureLoader* loader);

} // namespace kivo
