/*
 * Read-only flat list model over the static emoji catalogue, with one row per item. The display
 * text is the glyph; the tooltip, accessible text and AltRole all give the item's alt code.
 */
#include "views/chat/emoji/emoji_catalog_model.h"

#include "config/emoji_catalog.h"

namespace kivo {

EmojiCatalogModel::EmojiCatalogModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int EmojiCatalogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(EmojiCatalog::items().size());
}

QVariant EmojiCatalogModel::data(const QModelIndex& index, int role) const {
    const QList<EmojiCatalog::Item>& items = EmojiCatalog::items();
    // An invalid index or a row outside the catalogue yields an empty variant.
    if (!index.isValid() || index.row() < 0 || index.row() >= items.size()) return {};
    const EmojiCatalog::Item& item = items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.glyph;
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
    case AltRole:
        return item.alt;
    default:
        return {};
    }
}

} // namespace kivo
