/*
 * Shows up to kMaxThumbs remote pictures in a row, each loaded by its own coroutine from
 * AvatarImageCache into one slot of m_images. A generation counter ties each load to the setUrls
 * call that started it, so a late result from an earlier URL list is dropped rather than landing
 * in the new slots. Painting draws every slot as a rounded square with a faint fill, with the
 * image on top once it has arrived.
 */
#include "views/friend/sheets/thumbnail_strip.h"

#include "services/avatars/avatar_image_cache.h"
#include "views/friend/friend_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace kivo {

using namespace FriendStyle;

namespace {

QCoro::Task<> loadThumb(QPointer<ThumbnailStrip> strip, QList<QImage>* images, int slot,
                        quint64 generation, const quint64* current, QUrl url, int side) {
    QCoro::Task<QImage> pending = AvatarImageCache::shared().image(url, side);
    const QImage image = co_await pending;
    // Results are dropped once the strip is destroyed, when a newer setUrls has bumped the
    // generation, or when the image is null, which leaves the grey fill.
    if (!strip || *current != generation || image.isNull()) co_return;
    (*images)[slot] = image;
    strip->update();
}

} // namespace

ThumbnailStrip::ThumbnailStrip(QWidget* parent)
    : QWidget(parent) {
}

void ThumbnailStrip::setUrls(const QList<QUrl>& urls) {
    // For example, six URLs keep only the first four.
    m_urls = urls.mid(0, kMaxThumbs);
    // The slots start as null images, so loadedCount is zero until loads finish.
    m_images = QList<QImage>(m_urls.size());
    // The counter is bumped before the loads start, so every coroutine launched below captures the
    // new value.
    ++m_generation;
    // The size is requested in device pixels. For example, a 40-point side at ratio 2 asks for 80.
    const int side = int(std::ceil(kThumbSide * devicePixelRatioF()));
    for (int i = 0; i < m_urls.size(); ++i)
        loadThumb(QPointer<ThumbnailStrip>(this), &m_images, i, m_generation, &m_generation,
                  m_urls.at(i), side);
    updateGeometry();
    update();
}

int ThumbnailStrip::loadedCount() const {
    return int(std::count_if(m_images.begin(), m_images.end(),
                             [](const QImage& image) { return !image.isNull(); }));
}

QSize ThumbnailStrip::sizeHint() const {
    const int n = int(m_urls.size());
    // The width is n squares plus n−1 gaps, and zero URLs give zero width.
    return {n == 0 ? 0 : n * kThumbSide + (n - 1) * kThumbSpacing, kThumbSide};
}

void ThumbnailStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < m_urls.size(); ++i) {
        const QRectF square(i * (kThumbSide + kThumbSpacing), 0, kThumbSide, kThumbSide);
        QPainterPath clip;
        clip.addRoundedRect(square, kThumbRadius, kThumbRadius);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(square, blackAt(kThumbFillOpacity));
        if (!m_images.at(i).isNull()) painter.drawImage(square, m_images.at(i));
        painter.restore();
    }
}

} // namespace kivo
