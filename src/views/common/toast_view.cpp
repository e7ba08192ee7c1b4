/*
 * Shows a short message in a capsule over its parent, sliding up and fading in, then sliding down
 * and fading out. A QVariantAnimation drives m_progress from 0 to 1 and back; paint reads it for
 * position and opacity. m_message is the message that counts as showing, while m_painted keeps the
 * text drawn through the exit. A single-shot timer clears the toast and reports expired. An event
 * filter on the parent keeps the toast its full size.
 */
#include "views/common/toast_view.h"

#include "views/common/common_style.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kivo {

using namespace CommonStyle;

ToastView::ToastView(QWidget* parent)
    : QWidget(parent) {
    // Clicks pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    QFont font = this->font();
    font.setPixelSize(kToastTextSize);
    font.setWeight(QFont::Medium);
    setFont(font);

    m_clearTimer.setSingleShot(true);
    m_clearTimer.setInterval(kToastClearMs);
    connect(&m_clearTimer, &QTimer::timeout, this, [this] {
        // clear stops the timer first, so expired follows only when the timer runs out, never
        // after a direct clear.
        clear();
        Q_EMIT expired();
    });

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kToastAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores its value and repaints.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Hides only at the end of a fade-out; a message shown during the fade keeps m_message
        // set, so the toast stays.
        if (m_message.isEmpty()) hide();
    });

    // The parent is used here, so it must not be null.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void ToastView::showMessage(const QString& text) {
    if (text.isEmpty()) {
        clear();
        return;
    }
    m_message = text;
    m_painted = text;
    setAccessibleName(text);
    // Showing again restarts the timer, so each new message gets the full interval.
    m_clearTimer.start();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // Starts from the current progress, so a toast that is half gone comes back from where it is.
    animateTo(1);
}

void ToastView::clear() {
    m_clearTimer.stop();
    // The timer is stopped even when nothing shows; a second clear does not start another fade.
    if (m_message.isEmpty()) return;
    m_message.clear();
    setAccessibleName({});
    animateTo(0);
}

void ToastView::animateTo(qreal end) {
    m_animation->stop();
    // Starting at the present value avoids a jump when a fade is reversed mid-way.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(end);
    m_animation->start();
}

QSize ToastView::capsuleSize(const QString& text) const {
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text);
    return {textSize.width() + 2 * kToastPadH, textSize.height() + 2 * kToastPadV};
}

QRect ToastView::capsuleRect() const {
    // Empty as soon as the message is cleared, even while the exit is still drawn.
    if (m_message.isEmpty()) return {};
    const QSize size = capsuleSize(m_message);
    return QRect(
        QPoint((width() - size.width()) / 2, height() - kToastBottomMargin - size.height()), size);
}

void ToastView::paintEvent(QPaintEvent*) {
    // At progress 0 the capsule sits below the edge and nothing is drawn.
    if (m_painted.isEmpty() || m_progress <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = capsuleSize(m_painted);
    const qreal restingTop = height() - kToastBottomMargin - size.height();
    // Enters from the bottom edge and leaves the same way, fading.
    const qreal top = restingTop + (1 - m_progress) * (height() - restingTop);
    const QRectF capsule(QPointF((width() - size.width()) / 2.0, top), size);
    painter.setOpacity(m_progress);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, blackAt(kToastFillOpacity));
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, m_painted);
}

bool ToastView::eventFilter(QObject* watched, QEvent* event) {
    // Follows every resize of the parent so that it keeps covering the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace kivo
