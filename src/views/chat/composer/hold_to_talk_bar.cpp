/*
 * Draws the hold-to-talk bar and turns left-button mouse events into pressed, moved, released and
 * interrupted signals. m_pressed tracks one press at a time, and while it is set the top-level
 * window is watched through an event filter. endPress is the single place that clears the press
 * and removes that filter; both release and interrupt go through it.
 */
#include "views/chat/composer/hold_to_talk_bar.h"

#include "views/chat/composer/composer_style.h"
#include "views/common/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace S = ComposerStyle;

HoldToTalkBar::HoldToTalkBar(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(S::kHoldHeight);
    setAttribute(Qt::WA_Hover);
}

void HoldToTalkBar::setCaption(const QString& caption) {
    // Equal captions are skipped because refreshVoice sets the caption on every elapsed tick; only
    // real changes repaint.
    if (caption == m_caption) return;
    m_caption = caption;
    setAccessibleName(caption);
    update();
}

void HoldToTalkBar::setLook(Look look) {
    if (look == m_look) return;
    m_look = look;
    update();
}

QSize HoldToTalkBar::sizeHint() const {
    return {200, S::kHoldHeight};
}

void HoldToTalkBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::white;
    QColor ink = Theme::text();
    if (m_look == Look::recording) {
        fill = Theme::primary();
        ink = Qt::white;
    } else if (m_look == Look::cancelArmed) {
        fill = S::kHoldCancelFill;
        ink = Qt::white;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), S::kHoldRadius, S::kHoldRadius);
    painter.fillPath(path, fill);
    QFont f = font();
    f.setPixelSize(S::kHoldTextSize);
    f.setWeight(QFont::Medium);
    painter.setFont(f);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}

void HoldToTalkBar::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and a second press during one, are ignored.
    if (event->button() != Qt::LeftButton || m_pressed) return;
    m_pressed = true;
    // The window losing activation takes the release with it.
    m_watchedWindow = window();
    // The window is held in a QPointer so that endPress can tell whether it still exists before
    // removing the filter.
    m_watchedWindow->installEventFilter(this);
    Q_EMIT pressed(event->position().toPoint());
}

void HoldToTalkBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed) Q_EMIT moved(event->position().toPoint());
}

void HoldToTalkBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    // endPress runs before the signal, so handlers already see isPressed() as false.
    endPress();
    Q_EMIT released();
}

// A press whose release will never arrive must not keep recording.
void HoldToTalkBar::interrupt() {
    if (!m_pressed) return;
    endPress();
    Q_EMIT interrupted();
}

void HoldToTalkBar::endPress() {
    m_pressed = false;
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
}

bool HoldToTalkBar::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so the window still receives the event.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowDeactivate) interrupt();
    return QWidget::eventFilter(watched, event);
}

void HoldToTalkBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding, for example when voice mode is switched off, ends a press whose release this widget
    // would never see.
    interrupt();
}

} // namespace kivo
