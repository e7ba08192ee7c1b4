/*
 * Paints the sidebar tiles by hand. The constructor fixes the tile to a kTileSize square and uses
 * the title only as tooltip and accessible name. setActive and setGlass store a flag and repaint
 * only when it changes. paintEvent picks the fill, border and symbol colours from the kind and the
 * two flags, then draws a rounded tile with the symbol centred in it. Key presses go to
 * pressOnReturn first.
 */
#include "views/main/sidebar_button.h"

#include "views/common/button_return_key.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/main/main_style.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

using namespace MainStyle;

namespace {
// Returns the theme's primary colour with its alpha replaced; for example, 0.5 gives the accent at
// half opacity. The selected borders use it.
QColor accentAt(qreal opacity) {
    QColor colour = Theme::primary();
    colour.setAlphaF(float(opacity));
    return colour;
}
} // namespace

SidebarButton::SidebarButton(Kind kind, const QString& title, const QString& symbol,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_symbol(symbol) {
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the tiles and Space, Return or Enter press them; a click
    // leaves the focus where the user was typing.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kTileSize, kTileSize);
}

QSize SidebarButton::sizeHint() const {
    return {kTileSize, kTileSize};
}

void SidebarButton::setActive(bool active) {
    // The early return skips a repaint when nothing changes, so a caller can set the state on
    // every tile each time.
    if (m_active == active) return;
    m_active = active;
    update();
}

void SidebarButton::setGlass(bool glass) {
    if (m_glass == glass) return;
    m_glass = glass;
    update();
}

void SidebarButton::keyPressEvent(QKeyEvent* event) {
    // Only keys that pressOnReturn declines, shown by its false result, fall through to
    // QAbstractButton's own key handling.
    if (!pressOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void SidebarButton::paintEvent(QPaintEvent*) {
    QColor fill;
    QColor border;
    QColor symbolColour;
    // The kind picks the set of constants, m_active picks the selected or the resting look, and
    // m_glass picks the glass variant within each.
    if (m_kind == Kind::Tab) {
        if (m_active) {
            fill = whiteAt(m_glass ? kTabFillSelectedGlass : kTabFillSelected);
            border = accentAt(m_glass ? kTabBorderSelectedGlass : kTabBorderSelected);
            symbolColour = Theme::primary();
        } else {
            fill = whiteAt(m_glass ? kTabFillGlass : kTabFillPlain);
            // A resting plain tab gets a transparent border, which the alpha check below turns
            // into no stroke at all.
            border = m_glass ? whiteAt(kTabBorderGlass) : Qt::transparent;
            symbolColour = whiteAt(m_glass ? kTabSymbolGlass : kTabSymbolPlain);
        }
    } else {
        if (m_active) {
            fill = whiteAt(m_glass ? kMoreFillActiveGlass : kMoreFillActive);
            border = accentAt(kMoreBorderActive);
            symbolColour = Theme::primary();
        } else {
            fill = whiteAt(m_glass ? kMoreFillGlass : kMoreFill);
            border = whiteAt(m_glass ? kMoreBorderGlass : kMoreBorder);
            symbolColour = whiteAt(kMoreSymbol);
        }
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile is shrunk by half the border width so the stroke, which is centred on the path,
    // stays inside the widget and is not clipped.
    const qreal inset = kTileBorder / 2;
    const QRectF tile = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(tile, kTileRadius, kTileRadius);
    painter.fillPath(path, fill);
    if (border.alpha() > 0) {
        painter.setPen(QPen(border, kTileBorder));
        painter.drawPath(path);
    }
    // The symbol at about its type size, centred in the tile.
    const int side = qRound(kTileSymbolSize * 1.25);
    const QPixmap symbol = SymbolIcon::pixmap(m_symbol, side, symbolColour, devicePixelRatioF());
    // The pixmap is square, so integer division of the space left over on each axis centres it.
    painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2), symbol);
}

} // namespace kivo
