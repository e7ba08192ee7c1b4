#pragma once

// The emoji panel and the favourites sheet as the conversation pane hosts
// them: an emoji's code goes to the end of the draft and focuses the input,
// a sticker is sent to the open chat, closing clears the pane's flag; the
// favourites sheet opens from the composer's "收藏" tool.

#include <functional>

class QWidget;

namespace kivo {

class AppState;
class ConversationStore;
class EmotionStore;
class MessagePaneState;
struct PaneSheets;

QWidget* makePaneEmojiPanel(EmotionStore& emotions, ConversationStore& conversation,
                            MessagePaneState& pane, QWidget* parent);

void addCollectListSheet(PaneSheets& sheets, std::function<EmotionStore&(AppState&)> storeOf);

} // namespace kivo
