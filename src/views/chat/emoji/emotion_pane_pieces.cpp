/*
 * Connects the emoji panel and the favourites sheet to the conversation pane. The panel's
 * callbacks hold QPointer guards. Once the pane state or the conversation store is destroyed,
 * insertions, sends and closes are dropped instead of touching freed objects.
 */
#include "views/chat/emoji/emotion_pane_pieces.h"

#include "services/store/conversation_store.h"
#include "views/chat/emoji/emoji_panel_view.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/collect_list_sheet.h"

#include <QPointer>

namespace kivo {

QWidget* makePaneEmojiPanel(EmotionStore& emotions, ConversationStore& conversation,
                            MessagePaneState& pane, QWidget* parent) {
    QPointer<MessagePaneState> paneRef(&pane);
    QPointer<ConversationStore> conversationRef(&conversation);
    return new EmojiPanelView(
        emotions,
        [paneRef](const QString& text) {
            if (!paneRef) return;
            // Appends to the end of the draft: draft "hi" plus "[x]" becomes "hi[x]". The input is
            // then focused.
            paneRef->setDraft(paneRef->draft + text);
            paneRef->setInputFocused(true);
        },
        [conversationRef](int kind, const QString& emotion, int width, int height) {
            if (!conversationRef) return;
            [[maybe_unused]] auto task = conversationRef->sendEmotion(kind, emotion, width, height);
        },
        [paneRef] {
            if (paneRef) paneRef->setShowEmojiPicker(false);
        },
        nullptr, parent);
}

void addCollectListSheet(PaneSheets& sheets, std::function<EmotionStore&(AppState&)> storeOf) {
    // Each call of the factory makes a new sheet for the scope's state and parent, with a null
    // loader.
    sheets.collectList = [storeOf](const PaneSheetScope& scope) -> QDialog* {
        return new CollectListSheet(storeOf(scope.state), nullptr, scope.parent);
    };
}

} // namespace kivo
