#pragma once

// Finding messages of the open chat among those loaded: by their one-line
// text or their sender's nick, case-insensitively, newest first. No request
// goes out and no further history is loaded.

#include <QList>
#include <QString>

#include <optional>

namespace kivo {

class MessageListModel;
struct MessageRow;

struct HistorySearchHit {
    QString rowId;
    QString sender;
    QString time;
    QString text;
};

struct HistorySearchScope {
    // The chat the search belongs to, and the chat whose messages are loaded.
    qint64 chatId = 0;
    std::optional<qint64> openChatId;
    // The signed-in user, whose own messages read "我".
    std::optional<qint64> currentUid;
};

// The query trimmed of white space and line breaks.
QString historySearchQuery(const QString& typed);
// The hits for a typed query: none for an empty query or when the loaded
// messages belong to another chat.
QList<HistorySearchHit> searchLoadedHistory(const MessageListModel& messages, const QString& typed,
                                            const HistorySearchScope& scope);
// Who a result row names: the nick, else "我" or "对方".
QString historySenderLabel(const MessageRow& row, std::optional<qint64> currentUid);

} // namespace kivo
