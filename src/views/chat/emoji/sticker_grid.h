#pragma once

#include "models/stickers/sticker_entry.h"

#include <functional>

class QWidget;

namespace kivo {

class CardGridView;
class RemotePictureLoader;
class StickerEntryListModel;

// A grid of sticker tiles over `model`, in columns at least 44 points wide;
// a click hands the tile's entry to `onTap`. Pictures arrive through
// `loader` for the tiles on screen only.
CardGridView* makeStickerGrid(StickerEntryListModel* model, RemotePictureLoader* loader,
                              std::function<void(const StickerEntry&)> onTap, QWidget* parent);

// Repaints `view` whenever pictures arrive.
void repaintOnPictures(RemotePictureLoader* loader, QWidget* view);

} // namespace kivo
