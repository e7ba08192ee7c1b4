/*
 * Paints the built-in emoji grid: each cell has the same fixed square hint, and each index's
 * DisplayRole text is drawn at the glyph size, centred in a square of that size.
 */
#include "views/chat/emoji/delegates/emoji_glyph_delegate.h"

#include "views/chat/emoji/emoji_style.h"
#include "views/common/theme.h"

#include <QPainter>

namespace kivo {

QSize EmojiGlyphDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {EmojiStyle::Grid::kEmojiCell, EmojiStyle::Grid::kEmojiCell};
}

void EmojiGlyphDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QRect cell(0, 0, EmojiStyle::Grid::kEmojiCell, EmojiStyle::Grid::kEmojiCell);
    // The square is centred on the cell, so a cell wider than the hint keeps the glyph in its
    // middle.
    cell.moveCenter(option.rect.center());
    // Only the pixel size changes; the family and other properties stay the view's.
    QFont font = option.font;
    font.setPixelSize(EmojiStyle::Grid::kGlyphSize);
    painter->save();
    painter->setFont(font);
    painter->setPen(Theme::text());
    painter->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace kivo
