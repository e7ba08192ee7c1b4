/*
 * Draws twelve dashes around the centre, the newest in the full colour and each older one more
 * faded. The newest dash advances every 80 ms while the widget is visible. The timer runs only
 * between showEvent and hideEvent, so a hidden spinner triggers no repaints.
 */
#include "views/common/busy_spinner.h"

#include <QPainter>

namespace kivo {

namespace {
constexpr int kDashes = 12;
constexpr int kStepMs = 80;
} // namespace

BusySpinner::BusySpinner(int size, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_colour(colour) {
    setFixedSize(size, size);
    // Clicks pass through the spinner to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kDashes;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = m_size / 2.0;
    // The pen is a tenth of the side but at least 1.5 px wide, so a side of 20 gives 2 px.
    QPen pen(m_colour, qMax(1.5, m_size / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kDashes; ++i) {
        QColor colour = m_colour;
        // The dash for the current step has age 0. Example: at step 3, dash 4 has age (3 − 4 + 12)
        // % 12 = 11, so it is drawn at 1/12 of the colour's alpha.
        const int age = (m_step - i + kDashes) % kDashes;
        colour.setAlphaF(m_colour.alphaF() * float(1.0 - age / double(kDashes)));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.rotate(360.0 / kDashes);
    }
}

void BusySpinner::showEvent(QShowEvent* event) {
    m_timer.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace kivo
