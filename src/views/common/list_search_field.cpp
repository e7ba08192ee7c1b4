/*
 * Lays out a symbol label and a frameless line edit inside margins that leave room for a rounded
 * field, which the widget paints itself behind them. The glass flag picks colours in two places:
 * applyLook() sets the symbol pixmap and the edit's palette, and paintEvent() the fill and border,
 * so setGlass() has to redo the first and request the second. Only user edits are forwarded, since
 * QLineEdit emits textEdited for typing and not for setText.
 */
#include "views/common/list_search_field.h"

#include "views/common/common_style.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

using namespace CommonStyle;

ListSearchField::ListSearchField(const QString& placeholder, bool padded, bool glass,
                                 QWidget* parent)
    : QWidget(parent)
    , m_padded(padded)
    , m_glass(glass) {
    auto* layout = new QHBoxLayout(this);
    const int outerH = padded ? kSearchPaddedH : 0;
    // The outer margins match those fieldRect() takes off, and the inner ones keep the symbol and
    // the text off the field's painted edge.
    layout->setContentsMargins(outerH + kSearchInnerH, kSearchOuterV + kSearchInnerV,
                               outerH + kSearchInnerH, kSearchOuterV + kSearchInnerV);
    layout->setSpacing(kSearchSpacing);
    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(kSearchSymbolSize, kSearchSymbolSize);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = m_edit->font();
    font.setPixelSize(kSearchTextSize);
    m_edit->setFont(font);
    layout->addWidget(m_edit, 1);
    connect(m_edit, &QLineEdit::textEdited, this, &ListSearchField::textEdited);
    applyLook();
}

QString ListSearchField::text() const {
    return m_edit->text();
}

void ListSearchField::setText(const QString& text) {
    // An equal text is not set again, which leaves the cursor where it is.
    if (m_edit->text() != text) m_edit->setText(text);
}

void ListSearchField::setGlass(bool glass) {
    if (m_glass == glass) return;
    m_glass = glass;
    applyLook();
    update();
}

void ListSearchField::applyLook() {
    const QColor symbol = m_glass ? whiteAt(kSearchGlassSymbol) : Theme::textTertiary();
    m_symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), kSearchSymbolSize,
                                           symbol, devicePixelRatioF()));
    QPalette palette = m_edit->palette();
    // A transparent base lets the painted field show through the edit.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, m_glass ? whiteAt(kSearchGlassText) : Theme::text());
    palette.setColor(QPalette::PlaceholderText,
                     m_glass ? whiteAt(kSearchGlassSymbol) : Theme::textTertiary());
    m_edit->setPalette(palette);
}

QRectF ListSearchField::fieldRect() const {
    const int outerH = m_padded ? kSearchPaddedH : 0;
    return QRectF(rect()).adjusted(outerH, kSearchOuterV, -outerH, -kSearchOuterV);
}

void ListSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = kSearchBorder / 2;
    // Pulling in by half the border width keeps the stroke, which is centred on the path, inside
    // the field rectangle.
    const QRectF field = fieldRect().adjusted(half, half, -half, -half);
    QPainterPath shape;
    shape.addRoundedRect(field, kSearchRadius, kSearchRadius);
    painter.fillPath(shape, m_glass ? whiteAt(kSearchGlassFill) : Theme::fieldFill());
    QColor border = Theme::separator();
    // The separator colour's own alpha is replaced, not scaled.
    border.setAlphaF(float(kSearchSeparatorOpacity));
    painter.setPen(QPen(m_glass ? whiteAt(kSearchGlassBorder) : border, kSearchBorder));
    painter.drawPath(shape);
}

} // namespace kivo
