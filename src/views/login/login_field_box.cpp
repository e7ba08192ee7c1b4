/*
 * Wraps one input widget in a padded, painted rounded box whose outline takes the accent colour
 * while the input has focus. The constructor lays the input out inside the padding and installs
 * the box as the input's event filter. The filter repaints on the input's focus changes, and
 * paintEvent asks highlighted() which border colour to draw.
 */
#include "views/login/login_field_box.h"

#include "views/common/theme.h"
#include "views/login/login_style.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kivo {

using namespace LoginStyle;

LoginFieldBox::LoginFieldBox(QWidget* input, QWidget* parent)
    : QWidget(parent)
    , m_input(input) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFieldPadH, kFieldPadV, kFieldPadH, kFieldPadV);
    layout->addWidget(input);
    input->installEventFilter(this);
    // A click on the box's margin still lands in the input.
    setFocusProxy(input);
}

bool LoginFieldBox::highlighted() const {
    return m_input->hasFocus();
}

bool LoginFieldBox::eventFilter(QObject* watched, QEvent* event) {
    // Only focus changes of the wrapped input cause a repaint, and the base filter's result is
    // returned so the input still gets every event.
    if (watched == m_input &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void LoginFieldBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px antialiased outline inside the widget's rectangle.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kFieldRadius, kFieldRadius);
    painter.fillPath(path, Theme::fieldFill());
    // The outline colour follows the input's current focus.
    painter.setPen(QPen(highlighted() ? Theme::primary() : Theme::separator(), kFieldBorder));
    painter.drawPath(path);
}

} // namespace kivo
