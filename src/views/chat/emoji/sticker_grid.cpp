/*
 * Builds sticker grids with the shared grid spacing and the tile delegate, and makes views repaint
 * when the picture loader reports arrivals.
 */
#include "views/chat/emoji/sticker_grid.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/store/lists/sticker_entry_list_model.h"
#include "views/chat/emoji/delegates/sticker_tile_delegate.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/common/card_grid_view.h"

namespace kivo {

void repaintOnPictures(RemotePictureLoader* loader, QWidget* view) {
    // Without a loader no pictures can arrive, so nothing is connected.
    if (!loader) return;
    // The view is the context object, so the connection ends when the view is destroyed.
    QObject::connect(loader, &RemotePictureLoader::picturesArrived, view,
                     [view] { view->update(); });
}

CardGridView* makeStickerGrid(StickerEntryListModel* model, RemotePictureLoader* loader,
                              std::function<void(const StickerEntry&)> onTap, QWidget* parent) {
    namespace G = EmojiStyle::Grid;
    auto* grid =
        new CardGridView(G::kMinColumn, G::kColumnSpacing, G::kRowSpacing, G::kInset, parent);
    grid->setItemDelegate(new StickerTileDelegate(loader, grid));
    grid->setCardHeight(G::kTile);
    grid->setModel(model);
    grid->setCursor(Qt::PointingHandCursor);
    repaintOnPictures(loader, grid->viewport());
    QObject::connect(grid, &CardGridView::clicked, grid,
                     [model, onTap = std::move(onTap)](const QModelIndex& index) {
                         // The row is checked against model->count(), so a click on a row past the
                         // model's entries is dropped.
                         if (index.isValid() && index.row() < model->count())
                             onTap(model->at(index.row()));
                     });
    return grid;
}

} // namespace kivo
