/*
 * Paints one sidebar row by hand. A selected row gets an accent rounded fill; the pane's symbol is
 * centred in a fixed box and the title follows it, all sized from SettingsStyle. The NEW badge is
 * a child widget that starts hidden, and resizeEvent keeps it at the right edge. The owner sets
 * selection and badge visibility; clicking the row changes neither.
 */
#include "views/settings/settings_sidebar_row.h"

#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QPainter>

namespace kivo {

using namespace SettingsStyle;

SettingsSidebarRow::SettingsSidebarRow(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // As a child widget, the badge paints over the row. Hiding it here keeps isBadgeVisible false
    // until the owner asks for it.
    m_badge = new SettingsNewBadge(this);
    m_badge->hide();
}

void SettingsSidebarRow::setSelected(bool selected) {
    // Returning early on an unchanged value avoids a needless repaint.
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void SettingsSidebarRow::setBadgeVisible(bool visible) {
    m_badge->setVisible(visible);
}

bool SettingsSidebarRow::isBadgeVisible() const {
    // isHidden is used instead of isVisible so the answer is right even while the row itself is
    // not shown yet.
    return !m_badge->isHidden();
}

QSize SettingsSidebarRow::sizeHint() const {
    QFont font = this->font();
    font.setPixelSize(kNavTitleSize);
    const QFontMetrics metrics(font);
    // The width is 168 − 2·10 = 148, the sidebar's inner width. The height is one line of 13 px
    // text plus 8 px above and below.
    return {kSidebarWidth - 2 * kSidebarPadH, metrics.height() + 2 * kNavPadV};
}

void SettingsSidebarRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const QSize badge = m_badge->sizeHint();
    // The badge keeps the row's 12 px right padding and is centred vertically; for example, a 20
    // px badge in a 32 px row sits at y 6.
    m_badge->setGeometry(width() - kNavPadH - badge.width(), (height() - badge.height()) / 2,
                         badge.width(), badge.height());
}

void SettingsSidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary());
        painter.drawRoundedRect(QRectF(rect()), kNavRadius, kNavRadius);
    }
    QColor colour = Theme::settingsText();
    // An unselected row draws at 85% of the text colour's alpha; a selected row draws in white on
    // the accent.
    if (m_selected)
        colour = Qt::white;
    else
        colour.setAlphaF(colour.alphaF() * float(kNavIdleOpacity));
    const QPixmap icon = SymbolIcon::pixmap(m_symbol, kNavSymbolSize, colour, devicePixelRatioF());
    const int boxLeft = kNavPadH;
    // If a symbol has no pixmap, its box stays empty and the title still starts at the same x.
    if (!icon.isNull())
        painter.drawPixmap(
            QPoint(boxLeft + (kNavSymbolBox - kNavSymbolSize) / 2, (height() - kNavSymbolSize) / 2),
            icon);
    QFont font = this->font();
    font.setPixelSize(kNavTitleSize);
    painter.setFont(font);
    painter.setPen(colour);
    // That is 12 + 18 + 10 = 40 px from the left edge.
    const int textLeft = boxLeft + kNavSymbolBox + kNavSpacing;
    painter.drawText(QRect(textLeft, 0, width() - textLeft - kNavPadH, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace kivo
