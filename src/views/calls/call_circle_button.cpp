/*
 * Draws a round, icon-only button whose size is fixed to the style's side by the constructor; a
 * key press goes first to the shared Return handling, and only a key it declines reaches
 * QAbstractButton, which handles Space.
 */
#include "views/calls/call_circle_button.h"

#include "views/calls/call_style.h"
#include "views/common/button_return_key.h"
#include "views/common/symbol_icon.h"

#include <QPainter>

namespace kivo {

CallCircleButton::CallCircleButton(const QString& symbol, const QColor& fill, const QString& name,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_fill(fill) {
    setToolTip(name);
    setAccessibleName(name);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CallCircleButton::sizeHint() const {
    return {CallStyle::kButtonSide, CallStyle::kButtonSide};
}

void CallCircleButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void CallCircleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // While pressed the fill is dimmed with darker(115), so a value of 230 becomes 200.
    painter.setBrush(isDown() ? m_fill.darker(115) : m_fill);
    painter.drawEllipse(rect());
    const int side = CallStyle::kButtonSymbolPx;
    const QPixmap symbol =
        SymbolIcon::pixmap(m_symbol, side, CallStyle::kButtonSymbolColor, devicePixelRatioF());
    // The symbol is centred: on a 64 px button a 22 px symbol has its corner at (21, 21).
    painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), symbol);
}

} // namespace kivo
