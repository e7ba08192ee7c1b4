/*
 * Fetches the open group's @ candidates from the conversation store and hands them to the pane,
 * returning early when the selected chat has no bizid. The store and pane are held through
 * QPointer guards across the await, and the chat id is captured before it so a late answer can be
 * matched against the current chat.
 */
#include "views/chat/composer/at_candidates_loader.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "views/chat/message_pane_state.h"

#include <QPointer>

#include <exception>

namespace kivo {

QCoro::Task<> loadAtCandidates(AppState& store, MessagePaneState& pane, QString search) {
    const std::optional<ChatSession> session = store.conversation()->selectedSession();
    if (!session || !session->bizid) co_return;
    const qint64 chatId = store.conversation()->selectedSessionIDValue();
    const QPointer<AppState> storeGuard(&store);
    const QPointer<MessagePaneState> paneGuard(&pane);

    QList<AtGroupUser> rows;
    try {
        QCoro::Task<QList<AtGroupUser>> request =
            store.conversation()->mentionCandidates(*session->bizid, search);
        rows = co_await request;
    } catch (const std::exception&) {
        rows.clear();
    }
    if (!storeGuard || !paneGuard) co_return;
    // The id captured before the await must still be selected; otherwise the rows belong to a chat
    // left behind.
    if (storeGuard->conversation()->selectedSessionIDValue() != chatId) co_return;
    paneGuard->setAtCandidates(std::move(rows));
}

} // namespace kivo
