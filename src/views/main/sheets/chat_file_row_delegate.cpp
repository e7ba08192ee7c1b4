/*
 * Paints a chat file row from its index data: the display text is the name, DetailRole holds the
 * detail line and SymbolRole names the symbol. sizeHint and paint use the same fonts and paddings,
 * so the height measured for the two text lines matches the block that paint centres.
 */
#include "views/main/sheets/chat_file_row_delegate.h"

#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/main/sheets/sheets_style.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

using namespace SheetsStyle;

namespace {

// Takes the font by value and returns a resized copy, so option.font stays unchanged.
QFont sized(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

// The height does not depend on the index, which fits a list with uniform item sizes. For example,
// with a 17 px name, a 15 px detail and 2 px spacing, the text takes 34 px, plus the inner and
// outer vertical paddings twice. The width follows the option rect.
QSize ChatFileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics name(sized(option.font, kRowNameSize));
    const QFontMetrics detail(sized(option.font, kRowDetailSize));
    const int height = name.height() + kRowTextSpacing + detail.height();
    return {option.rect.width(), height + 2 * (kRowInnerPadV + kRowPadV)};
}

void ChatFileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row is inset horizontally by kListInset and by 1 px top and bottom, so the highlights of
    // neighbouring rows do not touch.
    const QRect row = option.rect.adjusted(kListInset, 1, -kListInset, -1);
    if (option.state & QStyle::State_Selected) {
        QColor fill = Theme::primary();
        fill.setAlphaF(float(kRowSelectedOpacity));
        QPainterPath path;
        path.addRoundedRect(QRectF(row), kRowRadius, kRowRadius);
        painter->fillPath(path, fill);
    }
    const QRect content = row.adjusted(kRowPadH, kRowInnerPadV, -kRowPadH, -kRowInnerPadV);
    // The pixmap is made at the device's pixel ratio to stay sharp, falling back to 1.0 when the
    // painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = SymbolIcon::pixmap(index.data(SymbolRole).toString(), kRowIconSize,
                                              Theme::primary(), ratio);
    // The icon column has a fixed width and spans the full content height. When the symbol is
    // missing the column stays empty, so the text keeps its position.
    const QRect iconFrame(content.left(), content.top(), kRowIconFrame, content.height());
    if (!symbol.isNull()) {
        const QRect iconRect(iconFrame.center().x() - kRowIconSize / 2,
                             iconFrame.center().y() - kRowIconSize / 2, kRowIconSize, kRowIconSize);
        painter->drawPixmap(iconRect, symbol);
    }
    const QFont nameFont = sized(option.font, kRowNameSize);
    const QFont detailFont = sized(option.font, kRowDetailSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    // QRect::right() is left + width − 1, so the +1 starts the text right after the icon frame.
    const int textLeft = iconFrame.right() + 1 + kRowSpacing;
    const int textWidth = content.right() - textLeft;
    const int textHeight = nameMetrics.height() + kRowTextSpacing + detailMetrics.height();
    // The two text lines are centred together as one block.
    int top = content.top() + (content.height() - textHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(Theme::text());
    // The name is elided in the middle, which keeps its end, such as an extension, visible. The
    // detail below is elided on the right.
    painter->drawText(
        QRect(textLeft, top, textWidth, nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textWidth));
    top += nameMetrics.height() + kRowTextSpacing;
    painter->setFont(detailFont);
    painter->setPen(Theme::textSecondary());
    painter->drawText(
        QRect(textLeft, top, textWidth, detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        detailMetrics.elidedText(index.data(DetailRole).toString(), Qt::ElideRight, textWidth));
    // Paired with the save at the top, so the painter's state is returned unchanged.
    painter->restore();
}

} // namespace kivo
