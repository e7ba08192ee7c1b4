/*
 * Keeps the friend list as three lists indexed alike: the Friend records, their display names and
 * their sort keys. Names and keys are computed once when a row is written, so data() and the
 * accessors never recompute them. replaceAll hands replaceRowsById an Ops object whose callbacks
 * apply each removal, move, insertion, append or in-place update to all three lists, inside the
 * matching begin/end model calls. clear is the only reset. Both update and the Ops update go
 * through updateRow, which works out the changed roles.
 */
#include "services/store/lists/friend_list_model.h"

#include "services/store/lists/replace_by_id.h"

namespace kivo {

FriendListModel::FriendListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int FriendListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FriendListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const Friend& f = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return m_names.at(index.row());
    case IdRole:
        return f.uid;
    case AvatarRole:
        return f.avatar.value_or(QString());
    case LetterRole:
        return f.letter.value_or(QString());
    case SignRole:
        return f.sign.value_or(QString());
    case FriendRole:
        return QVariant::fromValue(f);
    // SortKeyRole gives only the name part of the key. roleNames leaves it out, so it is reached
    // by its number and not by name from QML.
    case SortKeyRole:
        return m_keys.at(index.row()).name;
    default:
        return {};
    }
}

QHash<int, QByteArray> FriendListModel::roleNames() const {
    return {{IdRole, "uid"},        {NameRole, "name"}, {AvatarRole, "avatar"},
            {LetterRole, "letter"}, {SignRole, "sign"}, {FriendRole, "friend"}};
}

int FriendListModel::rowOf(qint64 uid) const {
    return m_index.rowOf(uid);
}

std::optional<Friend> FriendListModel::find(qint64 uid) const {
    const int row = rowOf(uid);
    if (row < 0) return std::nullopt;
    return m_rows.at(row);
}

void FriendListModel::replaceAll(QList<Friend> rows) {
    // The uid is the identity that replaceRowsById uses to match old and new rows.
    auto uidOf = [](const Friend& row) { return row.uid; };
    struct Ops {
        FriendListModel& m;
        void remove(int first, int last) {
            m.beginRemoveRows({}, first, last);
            // The range is inclusive: first 2 and last 4 drop three entries from each list.
            m.m_rows.remove(first, last - first + 1);
            m.m_names.remove(first, last - first + 1);
            m.m_keys.remove(first, last - first + 1);
            m.endRemoveRows();
        }
        void move(int from, int to) {
            m.beginMoveRows({}, from, from, {}, to);
            m.m_rows.move(from, to);
            m.m_names.move(from, to);
            m.m_keys.move(from, to);
            m.endMoveRows();
        }
        void insert(int at, const Friend& row) {
            m.beginInsertRows({}, at, at);
            m.m_rows.insert(at, row);
            m.m_names.insert(at, row.displayName());
            m.m_keys.insert(at, FriendSortKey::of(row));
            m.endInsertRows();
        }
        void append(const QList<Friend>& rows) {
            const int first = int(m.m_rows.size());
            m.beginInsertRows({}, first, first + int(rows.size()) - 1);
            m.m_rows.append(rows);
            m.m_names.reserve(m.m_rows.size() + rows.size());
            for (const Friend& row : rows) {
                m.m_names.append(row.displayName());
                m.m_keys.append(FriendSortKey::of(row));
            }
            m.endInsertRows();
        }
        void update(int at, const Friend& row) { m.updateRow(at, row); }
    } ops{*this};
    replaceRowsById(m_rows, rows, m_index, uidOf, ops);
}

void FriendListModel::clear() {
    if (m_rows.isEmpty()) return;
    beginResetModel();
    m_rows.clear();
    m_names.clear();
    m_keys.clear();
    m_index.clear();
    endResetModel();
}

void FriendListModel::update(const Friend& friendRow) {
    const int row = rowOf(friendRow.uid);
    if (row < 0) return;
    updateRow(row, friendRow);
}

void FriendListModel::updateRow(int row, const Friend& friendRow) {
    // Roles are worked out against the stored row and the cached name and key before anything is
    // overwritten.
    const Friend before = m_rows.at(row);
    const QString name = friendRow.displayName();
    QList<int> roles;
    if (name != m_names.at(row)) roles << Qt::DisplayRole << Qt::AccessibleTextRole << NameRole;
    if (before.avatar != friendRow.avatar) roles << AvatarRole;
    if (before.letter != friendRow.letter) roles << LetterRole;
    if (before.sign != friendRow.sign) roles << SignRole;
    // FriendRole fires on any difference between the records, even one that no other role shows.
    if (!(before == friendRow)) roles << FriendRole;
    FriendSortKey key = FriendSortKey::of(friendRow);
    // Example: letter "B" becoming "C" with the same name announces LetterRole, FriendRole and
    // SortKeyRole, but no name roles.
    if (!(key == m_keys.at(row))) roles << SortKeyRole;
    // All three lists are written before dataChanged, so a view reading in response sees the new
    // values. They are written even when no role changed.
    m_rows[row] = friendRow;
    m_names[row] = name;
    m_keys[row] = std::move(key);
    if (roles.isEmpty()) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

} // namespace kivo
