#pragma once

#include "models/contacts/friend.h"
#include "services/store/lists/friend_order.h"
#include "services/store/lists/id_row_index.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

namespace kivo {

// The friend list in the server's order, indexed by uid.
class FriendListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        AvatarRole,
        LetterRole,
        SignRole,
        FriendRole,  // the whole Friend
        SortKeyRole, // announced when the row's place in the friend order may change
    };
    Q_ENUM(Role)

    explicit FriendListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Friend& at(int row) const { return m_rows.at(row); }
    int rowOf(qint64 uid) const;
    std::optional<Friend> find(qint64 uid) const;
    const QList<Friend>& friends() const { return m_rows; }
    // What the friend list orders a row by; made once per row.
    const FriendSortKey& sortKey(int row) const { return m_keys.at(row); }
    const QString& nameAt(int row) const { return m_names.at(row); }

    // Brings the rows to a refreshed list by uid: rows removed, moved,
    // inserted and updated in place, never a reset.
    void replaceAll(QList<Friend> rows);
    void clear();
    // Writes a changed record into its row and announces the roles that
    // changed. Nothing when the friend has no row.
    void update(const Friend& friendRow);

private:
    void updateRow(int row, const Friend& friendRow);

    QList<Friend> m_rows;
    QList<QString> m_names; // displayName, computed once per row
    QList<FriendSortKey> m_keys;
    IdRowIndex m_index;
};

} // namespace kivo
