#pragma once

#include "models/chat/chat_session.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
//
// A row's record stays in its slot for as long as the list is not replaced;
// the display order is a list of slot numbers. Each slot holds its row
// behind a shared, immutable pointer: a change replaces the pointer, so a
// copy of the whole list (for the cache on disk) copies pointers, not texts. Moving a row therefore
// shifts plain integers, never records, and the id index (chat id → slot) does not change at all,
// so a message for the chat at the bottom of 10,000 costs about what one for the second row does.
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

    using RowPtr = std::shared_ptr<const SessionRow>;
    using Rows = std::vector<RowPtr>;
    // A whole list with its index, put together on any thread (prepare), so
    // that replacing 100,000 rows costs the GUI thread a swap.
    struct Contents {
        Rows rows;
        std::vector<int> order;     // row → slot
        std::vector<int> rowOfSlot; // slot → row
        QHash<qint64, int> slotOfId;
        QHash<qint64, QList<int>> sharedIds;
    };
    static Contents prepare(Rows rows);

    explicit SessionListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_list.order.size()); }
    bool isEmpty() const { return m_list.order.empty(); }
    const SessionRow& rowAt(int row) const { return *m_list.rows.at(m_list.order.at(size_t(row))); }
    const ChatSession& at(int row) const { return rowAt(row).session; }
    // The row of a chat; -1 when it has none. Never scans the list.
    int rowOf(qint64 chatId) const;
    std::optional<ChatSession> find(qint64 chatId) const;
    QList<ChatSession> sessions() const;
    // The rows in display order, shared with the list: cheap to take even
    // for 100,000 rows, and safe to read on another thread.
    Rows snapshot() const;

    // Replaces every row (a reload or a restore): one model reset. The rows
    // it drops are released off the GUI thread.
    void replaceContents(Contents contents);
    void replaceRows(Rows rows);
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
    // Writes the row numbers of the slots shown in rows first..last.
    void renumber(int first, int last);

    // The slots, the display order and the id index. A restored cache is
    // not de-duplicated: an id held by more than one row lists all its
    // slots in sharedIds, and a lookup names the upper row. sharedIds is
    // empty in the usual case, so that lookups stay one hash probe.
    Contents m_list;
};

} // namespace kivo
