#pragma once

// Avatars for painted list rows, which keep no state of their own.

#include <QImage>
#include <QSet>
#include <QUrl>

class QAbstractItemView;
class QPainter;
class QRectF;

namespace kivo {

// The avatar at `url` for a square of `side` device pixels when the avatar
// cache holds it in memory; otherwise a null image, and the first ask for a
// URL starts its download, after which the view's rows are repainted. A
// picture that cannot be had stays in `loading`, so no repaint asks again.
// `loading` belongs to the view's delegate and lives as long as the view.
QImage rowAvatar(QAbstractItemView* view, QSet<QUrl>& loading, const QUrl& url, int side);

// Paints `image` filling the rounded square, or the grey person while the
// image is null.
void paintRowAvatar(QPainter& painter, const QRectF& square, qreal corner, const QImage& image);

} // namespace kivo
