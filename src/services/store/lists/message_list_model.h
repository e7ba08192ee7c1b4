#pragma once

#include "models/chat/chat_message.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <functional>

#include <optional>

namespace kivo {

// A message as the list paints it: the record plus its computed texts.
struct MessageRow {
    ChatMessage message;
    QString rowId; // ChatMessage::id(), computed once
    QString displayText;
    qint64 senderId = 0; // uid, else f; 0 when neither
    // Milliseconds since the epoch of `message.t`; 0 when unreadable.
    qint64 timeKey = 0;
    // Names a row this device added before the server confirmed it, so that
    // the row can be found again when its frame is dropped; 0 otherwise.
    qint64 localKey = 0;
    // The row's frame never left this device: it is shown as not sent.
    bool sendFailed = false;

    // currentNick: the signed-in user's nick, which a pat's text names as
    // "你"; nothing when no one is signed in.
    static MessageRow make(ChatMessage message, const std::optional<QString>& currentNick);
};

// The open chat's messages, oldest first. Rows with a server id are found
// through an index by mid; appends, prepends and removals at either end
// touch only the rows concerned.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        MidRole,
        SenderRole,
        NickRole,
        AvatarRole,
        TextRole,
        TimeRole,
        TimeKeyRole,
        KindRole,
        PendingRole,    // no mid yet: the server has not confirmed it
        MessageRole,    // the whole ChatMessage
        SendFailedRole, // the message never left this device
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const MessageRow& rowAt(int row) const { return m_rows.at(row); }
    const ChatMessage& at(int row) const { return m_rows.at(row).message; }
    QList<ChatMessage> messages() const;
    bool containsMid(qint64 mid) const { return m_midIndex.contains(mid); }
    int rowOfMid(qint64 mid) const;
    bool hasConfirmedRows() const { return !m_midIndex.isEmpty(); }

    void replaceAll(QList<MessageRow> rows);
    void clear();
    void append(MessageRow row);
    void appendRows(QList<MessageRow> rows);
    // Inserts rows in front of row `before` (0: at the top).
    void insertRows(int before, QList<MessageRow> rows);
    void removeAt(int row);
    // Removes every row with this mid; how many there were.
    int removeMid(qint64 mid);
    // Replaces one row's message in place (its computed texts follow).
    void replaceMessageAt(int row, ChatMessage message, const std::optional<QString>& currentNick);
    // Puts the rows of a page among the confirmed rows shown, each where
    // its mid puts it, in one pass and one change of the model: rows without
    // a mid or older than every row shown go in front, newer ones after the
    // confirmed rows (the rows still waiting for the server stay last), the
    // others between the rows around their mid. Rows whose mid is shown
    // already are left out.
    void mergeByMid(QList<MessageRow> page);
    // How many rows have no mid yet.
    int unconfirmedCount() const { return m_unconfirmed; }
    // The oldest row without a mid for which `matches` holds, looking only at
    // the rows from the newest up to the last row without a mid; -1 when
    // none does.
    int oldestUnconfirmed(const std::function<bool(const MessageRow&)>& matches) const;
    // The row added locally under this key, searched from the newest; -1
    // when it is gone.
    int rowOfLocalKey(qint64 localKey) const;
    void markSendFailed(int row);

private:
    void reindex(int first);
    // Drops the index entry of a row about to be removed.
    void forgetMid(int row);
    void indexRow(int row, bool upperWins);

    QList<MessageRow> m_rows;
    // Mid → position, where a row's position is m_base plus its row number:
    // an older page put in front takes positions below the base, so the rows
    // already there keep theirs and a long chat is not renumbered.
    QHash<qint64, qint64> m_midIndex;
    qint64 m_base = 0;
    // Some mid was seen on two rows (the server can repeat a message); only
    // then does a removal look for the lower copy to index it.
    bool m_mayHaveDuplicateMids = false;
    int m_unconfirmed = 0; // rows without a mid
};

} // namespace kivo
