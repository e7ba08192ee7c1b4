/*
 * Item delegate that gives every cell one fixed tile size. It paints the row's UrlRole as a
 * sticker picture in a tile centred on the cell, and passes its loader through to the painter.
 */
#include "views/chat/emoji/delegates/sticker_tile_delegate.h"

#include "services/store/lists/sticker_entry_list_model.h"
#include "views/chat/emoji/delegates/sticker_picture.h"
#include "views/chat/emoji/emoji_style.h"

#include <QPainter>

namespace kivo {

StickerTileDelegate::StickerTileDelegate(RemotePictureLoader* loader, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_loader(loader) {
}

QSize StickerTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {EmojiStyle::Grid::kTile, EmojiStyle::Grid::kTile};
}

void StickerTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QRectF tile(0, 0, EmojiStyle::Grid::kTile, EmojiStyle::Grid::kTile);
    // Centring keeps the tile in the middle whenever the cell is larger than the tile.
    tile.moveCenter(QRectF(option.rect).center());
    paintStickerPicture(*painter, tile, index.data(StickerEntryListModel::UrlRole).toUrl(),
                        EmojiStyle::Grid::kTileRadius, m_loader);
}

} // namespace kivo
