#include "services/store/lists/group_list_model.h"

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
        return g.name.value_or(QString());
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

void GroupListModel::replaceAll(QList<GroupItem> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_index.rebuild(m_rows, [](const GroupItem& row) { return row.groupid; });
    endResetModel();
}

void GroupListModel::clear() {
    if (m_rows.isEmpty()) return;
    replaceAll({});
}

} // namespace kivo
