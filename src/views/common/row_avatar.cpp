/*
 * Looks up row avatars in the shared avatar cache. On a miss, it starts one coroutine per URL, and
 * that coroutine repaints the view's viewport when the image arrives. The caller's `loading` set
 * keeps repeated paints from starting more downloads of the same URL.
 */
#include "views/common/row_avatar.h"

#include "services/avatars/avatar_image_cache.h"
#include "views/common/avatar_view.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kivo {

namespace {

QCoro::Task<> loadAvatar(QPointer<QAbstractItemView> view, QSet<QUrl>* loading, QUrl url,
                         int side) {
    QCoro::Task<QImage> pending = AvatarImageCache::shared().image(url, side);
    const QImage image = co_await pending;
    // If the view is gone, the QPointer is null and `loading`, owned by its delegate, is not
    // touched. A null image leaves the URL in `loading`, so it is never asked for again.
    if (!view || image.isNull()) co_return;
    loading->remove(url);
    view->viewport()->update();
}

} // namespace

QImage rowAvatar(QAbstractItemView* view, QSet<QUrl>& loading, const QUrl& url, int side) {
    if (url.isEmpty()) return {};
    if (auto hit = AvatarImageCache::shared().memoryImage(url, side)) return *hit;
    if (!loading.contains(url)) {
        loading.insert(url);
        loadAvatar(QPointer<QAbstractItemView>(view), &loading, url, side);
    }
    return {};
}

void paintRowAvatar(QPainter& painter, const QRectF& square, qreal corner, const QImage& image) {
    QPainterPath clip;
    clip.addRoundedRect(square, corner, corner);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
    if (!image.isNull())
        painter.drawImage(square, image);
    else
        paintPersonPlaceholder(painter, square);
    painter.restore();
}

} // namespace kivo
