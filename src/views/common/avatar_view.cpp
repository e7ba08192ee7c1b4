/*
 * Shows an avatar image fetched through the shared avatar cache, decoded at the square's side in
 * device pixels, or a placeholder while no image is held. startLoading first checks the cache's
 * memory and otherwise starts the coroutine load. The load checks a generation counter when it
 * resumes, so only the latest request can set the image. setImage clears the scaled pixmap, and
 * paintImage rebuilds it at the current size and device ratio. paintEvent clips all drawing to a
 * rounded square centred in the widget.
 */
#include "views/common/avatar_view.h"

#include "services/avatars/avatar_image_cache.h"
#include "util/text_util.h"
#include "views/common/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kivo {

namespace {
const QColor kPlaceholderGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f);
const QColor kSymbolWhite = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.85f);
} // namespace

AvatarView::AvatarView(QWidget* parent)
    : QWidget(parent) {
    // No URL is set, so nothing loads and the placeholder shows at the default side of 40.
    setFixedSize(m_size, m_size);
}

AvatarView::AvatarView(const QUrl& url, int size, qreal corner, const QString& placeholderText,
                       QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_corner(corner)
    , m_placeholderText(placeholderText) {
    setFixedSize(m_size, m_size);
    m_url = url;
    startLoading();
}

void AvatarView::setUrl(const QUrl& url) {
    // Setting the same URL again does not reload it or bump the generation.
    if (url == m_url) return;
    m_url = url;
    startLoading();
}

void AvatarView::setAvatarSize(int size) {
    if (size == m_size) return;
    const int before = AvatarImageCache::decodeSide(drawnSide());
    m_size = size;
    // The scaled pixmap was made for the old side, so clearing it forces paintImage to rebuild it
    // on the next paint.
    m_scaled = QPixmap();
    setFixedSize(m_size, m_size);
    update();
    // A larger square needs the image decoded larger; the current one stays
    // on show meanwhile.
    if (AvatarImageCache::decodeSide(drawnSide()) != before) startLoading();
}

int AvatarView::drawnSide() const {
    // Example: a side of 40 on a screen with a device ratio of 1.5 gives 60 device pixels.
    return qRound(m_size * devicePixelRatioF());
}

void AvatarView::setCorner(qreal corner) {
    m_corner = corner;
    update();
}

void AvatarView::setPlaceholderText(const QString& text) {
    m_placeholderText = text;
    update();
}

QString AvatarView::placeholderLetter(const QString& text) {
    return graphemePrefix(text.trimmed(), 1);
}

QSize AvatarView::sizeHint() const {
    return {m_size, m_size};
}

void AvatarView::startLoading() {
    // Every start bumps the generation, including one for an empty URL or a cache hit. A load
    // still running for an earlier URL is then ignored when it finishes.
    const quint64 generation = ++m_generation;
    if (m_url.isEmpty()) {
        // An empty URL clears the image so the placeholder shows; setImage skips the repaint if it
        // was already clear.
        setImage({});
        return;
    }
    AvatarImageCache& cache = AvatarImageCache::shared();
    if (auto hit = cache.memoryImage(m_url, drawnSide())) {
        setImage(*hit);
        return;
    }
    load(m_url, drawnSide(), generation);
}

QCoro::Task<> AvatarView::load(QUrl url, int side, quint64 generation) {
    // The widget may be destroyed while the coroutine is suspended, so members are reached only
    // through this guarded pointer after the await.
    const QPointer<AvatarView> self(this);
    // Awaited from a named task: GCC 12 destroys temporaries of a co_await
    // full-expression twice.
    QCoro::Task<QImage> pending = AvatarImageCache::shared().image(url, side);
    const QImage loaded = co_await pending;
    // A newer URL took over meanwhile: its own load decides.
    if (!self || self->m_generation != generation) co_return;
    // A failed load returns a null image, which leaves whatever is showing now instead of falling
    // back to the placeholder.
    if (!loaded.isNull()) self->setImage(loaded);
}

void AvatarView::setImage(const QImage& image) {
    // Going from null to null is no change, so there is no repaint and no imageChanged signal.
    if (image.isNull() && m_image.isNull()) return;
    m_image = image;
    m_scaled = QPixmap();
    update();
    Q_EMIT imageChanged();
}

void AvatarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    // The square is centred in the widget. With a width of 50 and a side of 40, it starts at x =
    // 5.
    const QRectF square((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    QPainterPath clip;
    clip.addRoundedRect(square, m_corner, m_corner);
    painter.setClipPath(clip);
    if (!m_image.isNull())
        paintImage(painter, square);
    else
        paintPlaceholder(painter, square);
}

void AvatarView::paintImage(QPainter& painter, const QRectF& square) {
    const qreal ratio = devicePixelRatioF();
    const QSize target(qRound(m_size * ratio), qRound(m_size * ratio));
    // The pixmap is rebuilt only when the side or device ratio changed, or when setImage or
    // setAvatarSize cleared it.
    if (m_scaled.size() != target) {
        // Fill the square and cut off what falls outside it.
        const QImage filled =
            m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Example: a 200×100 image filled into 60×60 scales to 120×60. The crop then starts at x =
        // (120 − 60) / 2 = 30 and keeps the middle 60×60.
        const QRect crop((filled.width() - target.width()) / 2,
                         (filled.height() - target.height()) / 2, target.width(), target.height());
        m_scaled = QPixmap::fromImage(filled.copy(crop));
        m_scaled.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(square.topLeft(), m_scaled);
}

void AvatarView::paintPlaceholder(QPainter& painter, const QRectF& square) {
    // With the default side of 40, the glyph is 16.8 px, which rounds to a 17 px font.
    const qreal glyph = kGlyphScale * m_size;
    const QString letter = placeholderLetter(m_placeholderText);
    if (!letter.isEmpty()) {
        painter.fillRect(square, Theme::primary());
        QFont font = this->font();
        font.setPixelSize(std::max(1, qRound(glyph)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(square, Qt::AlignCenter, letter);
        return;
    }
    paintPersonPlaceholder(painter, square);
}

void paintPersonPlaceholder(QPainter& painter, const QRectF& square) {
    painter.fillRect(square, kPlaceholderGrey);
    // A head over shoulders, as tall as a glyph of the letter would be.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSymbolWhite);
    painter.drawPath(avatarPersonPath(square.center(), AvatarView::kGlyphScale * square.width()));
    painter.restore();
}

QPainterPath avatarPersonPath(const QPointF& centre, qreal glyph) {
    const qreal top = centre.y() - glyph / 2;
    QPainterPath person;
    // The head is a circle of radius 0.24 glyph, centred a quarter of the way down. The shoulders
    // are a rounded rectangle 0.9 glyph wide that runs from 0.56 glyph to the bottom, so the whole
    // figure spans exactly one glyph.
    person.addEllipse(QPointF(centre.x(), top + glyph * 0.25), glyph * 0.24, glyph * 0.24);
    person.addRoundedRect(
        QRectF(centre.x() - glyph * 0.45, top + glyph * 0.56, glyph * 0.9, glyph * 0.44),
        glyph * 0.3, glyph * 0.3);
    return person;
}

} // namespace kivo
