/*
 * Searches the loaded rows of the message list model for the trimmed query, newest first, and
 * labels each hit's sender.
 */
#include "views/chat/sheets/chat_history_search.h"

#include "services/store/lists/message_list_model.h"

#include <algorithm>

namespace kivo {

QString historySearchQuery(const QString& typed) {
    return typed.trimmed();
}

QString historySenderLabel(const MessageRow& row, std::optional<qint64> currentUid) {
    // A non-empty nick names the sender. Without one, only a known user with a non-zero matching
    // sender id reads as "我"; everyone else reads as "对方".
    if (row.message.nick && !row.message.nick->isEmpty()) return *row.message.nick;
    if (!currentUid) return QStringLiteral("对方");
    if (row.senderId != 0 && row.senderId == *currentUid) return QStringLiteral("我");
    return QStringLiteral("对方");
}

QList<HistorySearchHit> searchLoadedHistory(const MessageListModel& messages, const QString& typed,
                                            const HistorySearchScope& scope) {
    QList<HistorySearchHit> hits;
    const QString query = historySearchQuery(typed);
    if (query.isEmpty()) return hits;
    // If no chat is open, or the loaded messages belong to another chat, there are no hits. So a
    // sheet left open after switching chats lists nothing.
    if (!scope.openChatId || *scope.openChatId != scope.chatId) return hits;
    // Newest first: walk from the newest row back.
    for (int i = messages.count() - 1; i >= 0; --i) {
        const MessageRow& row = messages.rowAt(i);
        const bool byText = row.displayText.contains(query, Qt::CaseInsensitive);
        const bool byNick =
            row.message.nick && row.message.nick->contains(query, Qt::CaseInsensitive);
        if (!byText && !byNick) continue;
        // A message without a time gets an empty time string.
        hits.append({row.rowId, historySenderLabel(row, scope.currentUid),
                     row.message.t.value_or(QString()), row.displayText});
    }
    return hits;
}

} // namespace kivo
