/*
 * Creates the per-view state objects for the emoji panel and the favourites sheet, each parented
 * to the view that asked; the store itself keeps no state.
 */
#include "services/store/emotion_store.h"

#include "services/store/emotions/collect_list_state.h"
#include "services/store/emotions/emoji_panel_state.h"

namespace kivo {

EmotionStore::EmotionStore(QObject* parent)
    : QObject(parent) {
}

EmotionStore::~EmotionStore() = default;

EmojiPanelState* EmotionStore::makePanel(QObject* owner) {
    return new EmojiPanelState(owner);
}

CollectListState* EmotionStore::makeCollectList(QObject* owner) {
    return new CollectListState(owner);
}

} // namespace kivo
