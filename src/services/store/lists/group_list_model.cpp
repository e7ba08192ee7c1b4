/*
 * Keeps the group list as two lists indexed alike: the GroupItem records and their shown names.
 * Each name is worked out once when its row is written, so data() never recomputes it. replaceAll
 * hands replaceRowsById an Ops object whose callbacks apply each removal, move, insertion, append
 * or in-place update to both lists, inside the matching begin/end model calls. The in-place case
 * goes through updateRow, and clear is the only reset.
 */
#include "services/store/lists/group_list_model.h"

#include "services/store/lists/replace_by_id.h"

namespace kivo {

GroupListModel::GroupListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int GroupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const GroupItem& g = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return m_names.at(index.row());
    case IdRole:
        return g.groupid;
    case AvatarRole:
        return g.avatar.value_or(QString());
    case IntroRole:
        return g.intro.value_or(QString());
    case GroupRole:
        return QVariant::fromValue(g);
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupListModel::roleNames() const {
    return {{IdRole, "groupid"},
            {NameRole, "name"},
            {AvatarRole, "avatar"},
            {IntroRole, "intro"},
            {GroupRole, "group"}};
}

int GroupListModel::rowOf(qint64 groupid) const {
    return m_index.rowOf(groupid);
}

std::optional<GroupItem> GroupListModel::find(qint64 groupid) const {
    const int row = rowOf(groupid);
    if (row < 0) return std::nullopt;
    return m_rows.at(row);
}

QString GroupListModel::shownName(const GroupItem& group) {
    // A missing name and an empty one both show the fallback.
    return group.name && !group.name->isEmpty() ? *group.name : QStringLiteral("群聊");
}

void GroupListModel::replaceAll(QList<GroupItem> rows) {
    // The group id is the identity that replaceRowsById uses to match old and new rows.
    auto idOf = [](const GroupItem& row) { return row.groupid; };
    struct Ops {
        GroupListModel& m;
        void remove(int first, int last) {
            m.beginRemoveRows({}, first, last);
            // The range is inclusive: first 0 and last 1 drop two entries from each list.
            m.m_rows.remove(first, last - first + 1);
            m.m_names.remove(first, last - first + 1);
            m.endRemoveRows();
        }
        void move(int from, int to) {
            m.beginMoveRows({}, from, from, {}, to);
            m.m_rows.move(from, to);
            m.m_names.move(from, to);
            m.endMoveRows();
        }
        void insert(int at, const GroupItem& row) {
            m.beginInsertRows({}, at, at);
            m.m_rows.insert(at, row);
            m.m_names.insert(at, shownName(row));
            m.endInsertRows();
        }
        void append(const QList<GroupItem>& rows) {
            const int first = int(m.m_rows.size());
            m.beginInsertRows({}, first, first + int(rows.size()) - 1);
            m.m_rows.append(rows);
            for (const GroupItem& row : rows)
                m.m_names.append(shownName(row));
            m.endInsertRows();
        }
        void update(int at, const GroupItem& row) { m.updateRow(at, row); }
    } ops{*this};
    replaceRowsById(m_rows, rows, m_index, idOf, ops);
}

void GroupListModel::updateRow(int row, const GroupItem& group) {
    const GroupItem before = m_rows.at(row);
    const QString name = shownName(group);
    QList<int> roles;
    // Shown names are compared, not raw ones. A name going from missing to empty still shows the
    // fallback, so only GroupRole is announced.
    if (name != m_names.at(row)) roles << Qt::DisplayRole << Qt::AccessibleTextRole << NameRole;
    if (before.avatar != group.avatar) roles << AvatarRole;
    if (before.intro != group.intro) roles << IntroRole;
    if (!(before == group)) roles << GroupRole;
    // Both lists are written before dataChanged, so views reading in response see the new record
    // and name.
    m_rows[row] = group;
    m_names[row] = name;
    if (roles.isEmpty()) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

void GroupListModel::clear() {
    // An empty list skips the reset, so clearing twice emits nothing.
    if (m_rows.isEmpty()) return;
    beginResetModel();
    m_rows.clear();
    m_names.clear();
    m_index.clear();
    endResetModel();
}

} // namespace kivo
