/*
 * Lays out the chat tab as one horizontal row: the session list at a fixed width, a painted
 * one-pixel separator, and a detail widget that takes the rest. The detail is a MessagePaneView
 * while the conversation store has a selected session, and the empty-state pane otherwise.
 * updateDetail runs once here, then on every selection change and on every reset, insert or remove
 * in the session list model. It rebuilds the detail only when the open or closed state flips, so
 * moving from one chat to another keeps the same pane.
 */
#include "views/chat/chat_home_view.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/chat_style.h"
#include "views/chat/message_pane_view.h"
#include "views/chat/painted_panel.h"
#include "views/common/pane_empty_state.h"
#include "views/common/theme.h"

#include <QHBoxLayout>

namespace kivo {

using namespace ChatStyle;

ChatHomeView::ChatHomeView(AppState& state, VoiceBackends voice, ChatListView::Sheets listSheets,
                           SharedPanePieces panePieces, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_voice(std::move(voice))
    , m_panePieces(std::move(panePieces)) {
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_list = new ChatListView(state, std::move(listSheets), this);
    m_list->setFixedWidth(kListWidth);
    m_layout->addWidget(m_list);
    // The separator is painted in the theme's separator colour, faded to kHomeSeparatorOpacity,
    // and held to kHomeSeparatorWidth.
    auto* separator = new PaintedPanel(
        [](QPainter& painter, const QRect& rect) {
            QColor line = Theme::separator();
            line.setAlphaF(float(kHomeSeparatorOpacity));
            painter.fillRect(rect, line);
        },
        this);
    separator->setFixedWidth(kHomeSeparatorWidth);
    m_layout->addWidget(separator);

    // The selected row can appear or vanish with any change of the list, not
    // only with a new selection.
    connect(state.conversation(), &ConversationStore::selectedSessionIDChanged, this,
            &ChatHomeView::updateDetail);
    SessionListModel* sessions = state.sessions()->list();
    connect(sessions, &QAbstractItemModel::modelReset, this, &ChatHomeView::updateDetail);
    connect(sessions, &QAbstractItemModel::rowsInserted, this, &ChatHomeView::updateDetail);
    connect(sessions, &QAbstractItemModel::rowsRemoved, this, &ChatHomeView::updateDetail);
    // On the first call m_detail is still null, so the guard in updateDetail cannot return early
    // and one detail widget is always built.
    updateDetail();
}

void ChatHomeView::updateDetail() {
    const bool open = m_state.conversation()->selectedSession().has_value();
    // This keeps the current widget when it already fits: a chat is open and the pane is alive, or
    // no chat is open and m_pane is null because the empty pane shows.
    if (open == bool(m_pane) && m_detail) return;
    if (m_detail) {
        m_layout->removeWidget(m_detail);
        // Both members are QPointers, so deleting the pane also clears m_pane. The next call then
        // sees bool(m_pane) as false and builds a fresh pane once a chat opens again.
        delete m_detail.data();
    }
    if (open) {
        m_pane = new MessagePaneView(m_state, m_voice, m_panePieces, this);
        m_detail = m_pane.data();
    } else {
        m_detail = new PaneEmptyState(QStringLiteral("bubble.left.and.bubble.right"),
                                      QStringLiteral("选择一个会话开始聊天"),
                                      QStringLiteral("从左侧列表点开好友或群聊"), this);
    }
    // Stretch 1 gives the detail all the width beyond the fixed list and separator.
    m_layout->addWidget(m_detail, 1);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_detail->show();
}

} // namespace kivo
