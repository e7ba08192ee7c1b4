#pragma once

#include "models/chat/chat_session.h"
#include "services/store/lists/id_row_index.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace kivo {

// A chat-list row as the list paints it: the record plus what is computed
// once when the row is built (the shown name, the preview, the numeric order
// key beside the server's time text).
struct SessionRow {
    ChatSession session;
    QString displayName;
    QString preview;
    // Milliseconds since the epoch of `session.sendtime`; 0 when it has none
    // or it cannot be read.
    qint64 orderKey = 0;

    static SessionRow make(ChatSession session);
};

// The chat list in display order. Rows are found by chat id through an
// index, changed in place (dataChanged on the changed roles only) and moved
// one at a time; only a reload or a restore replaces the whole list.
class SessionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        AvatarRole,
        PreviewRole,
        SendTimeRole,
        OrderKeyRole,
        UnreadRole,
        PinnedRole,
        MutedRole,
        GroupRole,
        SessionRole, // the whole ChatSession
    };
    Q_ENUM(Role)

    explicit SessionListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const SessionRow& rowAt(int row) const { return m_rows.at(row); }
    const ChatSession& at(int row) const { return m_rows.at(row).session; }
    // The row of a chat; -1 when it has none. Never scans the list.
    int rowOf(qint64 chatId) const;
    std::optional<ChatSession> find(qint64 chatId) const;
    QList<ChatSession> sessions() const;

    // Replaces every row (a reload or a restore): one model reset.
    void replaceAll(QList<SessionRow> rows);
    void clear();
    // Writes a changed record into its row and announces the roles that
    // changed. Nothing when the chat has no row.
    void update(const ChatSession& session);
    // Moves a row to `to` (beginMoveRows); nothing when it is already there.
    void moveRow(int from, int to);
    // Puts the rows in the order `before` gives, keeping the order of equal
    // rows. A single row out of place is moved; anything else is one layout
    // change, never a reset.
    void stableSort(const std::function<bool(const ChatSession&, const ChatSession&)>& before);

    // Every role the row paints that differs between the two records.
    static QList<int> changedRoles(const SessionRow& before, const SessionRow& after);

private:
    void reindex(int first, int last);

    QList<SessionRow> m_rows;
    IdRowIndex m_index;
};

} // namespace kivo
