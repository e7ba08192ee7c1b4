#include "services/store/lists/friend_list_model.h"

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
    beginResetModel();
    m_rows = std::move(rows);
    m_names.clear();
    m_names.reserve(m_rows.size());
    for (const Friend& row : std::as_const(m_rows))
        m_names.append(row.displayName());
    m_index.rebuild(m_rows, [](const Friend& row) { return row.uid; });
    endResetModel();
}

void FriendListModel::clear() {
    if (m_rows.isEmpty()) return;
    replaceAll({});
}

void FriendListModel::update(const Friend& friendRow) {
    const int row = rowOf(friendRow.uid);
    if (row < 0) return;
    const Friend before = m_rows.at(row);
    const QString name = friendRow.displayName();
    QList<int> roles;
    if (name != m_names.at(row)) roles << Qt::DisplayRole << Qt::AccessibleTextRole << NameRole;
    if (before.avatar != friendRow.avatar) roles << AvatarRole;
    if (before.letter != friendRow.letter) roles << LetterRole;
    if (before.sign != friendRow.sign) roles << SignRole;
    if (!(before == friendRow)) roles << FriendRole;
    m_rows[row] = friendRow;
    m_names[row] = name;
    if (roles.isEmpty()) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

} // namespace kivo
