/*
 * Lets the user drag a rectangle over a still of the screen and hands back that part of the still.
 * The picker grabs the primary screen, opens a frameless top window over the screen's geometry and
 * awaits the overlay's finished signal. Press, move and release build m_selection in widget
 * coordinates from m_anchor, the paint dims everything outside it, and release scales the
 * selection to the still's pixels and crops. Each way out (a large enough drag, the right button,
 * Escape, any close) goes through finish, which emits at most once.
 */
#include "views/common/screenshot_selection_overlay.h"

#include "views/common/screenshot_overlay_style.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <QCoroSignal>

#include <algorithm>
#include <cstdlib>

namespace kivo {

namespace Style = ScreenshotOverlayStyle;

namespace {

// The rectangle between two corners, as wide as they are apart.
QRect spanning(QPoint a, QPoint b) {
    // Works from any two corners: a=(10,40) and b=(30,20) give the rectangle at (10,20) sized
    // 20×20.
    return {QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
            QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y()))};
}

} // namespace

ScreenshotSelectionOverlay::ScreenshotSelectionOverlay(const QImage& shot, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_shot(shot) {
    // The overlay is made without a parent, so it frees itself once finish closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    // Takes the keyboard focus so that Escape reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("截图"));
}

QRect ScreenshotSelectionOverlay::selectionInImage() const {
    // An empty selection gives an empty rectangle, and a zero-sized widget never reaches the
    // divisions below.
    if (m_selection.isEmpty() || width() <= 0 || height() <= 0) return {};
    // Widget pixels to still pixels: a 2880-wide still over a 1440-wide widget gives sx 2, so a
    // selection at x 100, width 50 becomes x 200, width 100.
    const double sx = double(m_shot.width()) / width();
    const double sy = double(m_shot.height()) / height();
    const QRect scaled(qRound(m_selection.x() * sx), qRound(m_selection.y() * sy),
                       qRound(m_selection.width() * sx), qRound(m_selection.height() * sy));
    // Rounding can reach one pixel past the still's edge; the intersection keeps the crop inside
    // it.
    return scaled.intersected(m_shot.rect());
}

void ScreenshotSelectionOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_shot);
    QRegion shade(rect());
    if (!m_selection.isEmpty()) shade -= QRegion(m_selection);
    painter.setClipRegion(shade);
    painter.fillRect(rect(), Style::kShade);
    // Clipping is lifted before the border is drawn, since the border lies on the selection's
    // edge.
    painter.setClipping(false);
    if (!m_selection.isEmpty()) {
        painter.setPen(QPen(Style::kSelectionBorder, Style::kSelectionBorderWidth));
        painter.drawRect(m_selection);
    }
}

void ScreenshotSelectionOverlay::mousePressEvent(QMouseEvent* event) {
    // The right button cancels at any time, even in the middle of a drag.
    if (event->button() == Qt::RightButton) {
        finish({});
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    m_anchor = event->position().toPoint();
    m_selection = {};
    m_dragging = true;
    update();
}

void ScreenshotSelectionOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    // A drag that leaves the window keeps the selection inside it.
    m_selection = spanning(m_anchor, event->position().toPoint()).intersected(rect());
    update();
}

void ScreenshotSelectionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) return;
    m_dragging = false;
    m_selection = spanning(m_anchor, event->position().toPoint()).intersected(rect());
    // A click with a pixel of jitter gives a width of 1, below the minimum of 2: the selection is
    // dropped and the overlay stays open for another drag.
    if (m_selection.width() < Style::kMinimumSelection ||
        m_selection.height() < Style::kMinimumSelection) {
        m_selection = {};
        update();
        return;
    }
    finish(m_shot.copy(selectionInImage()));
}

void ScreenshotSelectionOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish({});
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScreenshotSelectionOverlay::closeEvent(QCloseEvent* event) {
    // When finish itself closes the window, m_done is already set and this call sends nothing
    // more.
    finish({});
    QWidget::closeEvent(event);
}

void ScreenshotSelectionOverlay::finish(const QImage& region) {
    // finish can be reached twice in a row (finish, close, closeEvent, finish); only the first
    // call emits.
    if (m_done) return;
    m_done = true;
    emit finished(region);
    close();
}

QCoro::Task<std::optional<QImage>> ScreenshotOverlayPicker::pickRegion() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // No primary screen or a failed grab both come back as no region, with no overlay shown.
    if (!screen) co_return std::nullopt;
    const QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull()) co_return std::nullopt;
    auto* overlay = new ScreenshotSelectionOverlay(shot);
    m_overlay = overlay;
    // The window covers the screen in logical pixels while the still is in device pixels;
    // selectionInImage scales between them.
    overlay->setGeometry(screen->geometry());
    overlay->show();
    overlay->raise();
    overlay->activateWindow();
    // Waits for the overlay's one answer; a null image means it was cancelled.
    const QImage region = co_await qCoro(overlay, &ScreenshotSelectionOverlay::finished);
    if (region.isNull()) co_return std::nullopt;
    co_return region;
}

} // namespace kivo
