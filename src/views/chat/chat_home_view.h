#pragma once

#include "views/chat/chat_list_view.h"
#include "views/chat/message_pane_pieces.h"
#include "views/chat/message_pane_view.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace kivo {

class AppState;

// The chat tab: the session list, a one-point separator, and beside them the
// open conversation, or the empty pane while no chat is open. The pane lives
// as long as a chat stays open: switching chats keeps it, closing the chat
// (or losing its row) discards it and its state.
class ChatHomeView : public QWidget {
    Q_OBJECT
public:
    // `voice` serves the conversation pane, `listSheets` go to the list's
    // "+" menu, `panePieces` to every conversation pane the tab opens.
    ChatHomeView(AppState& state, VoiceBackends voice, ChatListView::Sheets listSheets = {},
                 SharedPanePieces panePieces = {}, QWidget* parent = nullptr);

    ChatListView* list() const { return m_list; }
    // The open conversation; null while the empty pane shows.
    MessagePaneView* pane() const { return m_pane; }
    QWidget* detail() const { return m_detail; }

private:
    void updateDetail();

    AppState& m_state;
    VoiceBackends m_voice;
    SharedPanePieces m_panePieces;
    QHBoxLayout* m_layout = nullptr;
    ChatListView* m_list = nullptr;
    QPointer<QWidget> m_detail;
    QPointer<MessagePaneView> m_pane;
};

} // namespace kivo
