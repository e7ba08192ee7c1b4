#include "services/store/lists/moment_list_model.h"

namespace kivo {

namespace {

qint64 idOf(const MomentItem& item) {
    return item.id;
}

} // namespace

MomentListModel::MomentListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int MomentListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MomentListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MomentItem& m = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ContentRole:
        return m.content.value_or(QString());
    case Qt::AccessibleTextRole:
        return m.nick.value_or(QString()) + u'\n' + m.content.value_or(QString());
    case IdRole:
        return m.id;
    case AuthorRole:
        return m.uid.value_or(0);
    case NickRole:
        return m.nick.value_or(QString());
    case AvatarRole:
        return m.avatar.value_or(QString());
    case ImagesRole:
        return m.imagePaths;
    case VideoRole:
        return m.videoURL.value_or(QString());
    case LikedRole:
        return m.liked;
    case LikeCountRole:
        return m.likeCount;
    case CommentCountRole:
        return m.commentCount;
    case CommentsRole:
        return QVariant::fromValue(m.comments);
    case CreateTimeRole:
        return m.createTime.value_or(QString());
    case MomentRole:
        return QVariant::fromValue(m);
    default:
        return {};
    }
}

QHash<int, QByteArray> MomentListModel::roleNames() const {
    return {{IdRole, "momentId"},         {AuthorRole, "uid"},
            {NickRole, "nick"},           {AvatarRole, "avatar"},
            {ContentRole, "content"},     {ImagesRole, "images"},
            {VideoRole, "video"},         {LikedRole, "liked"},
            {LikeCountRole, "likeCount"}, {CommentCountRole, "commentCount"},
            {CommentsRole, "comments"},   {CreateTimeRole, "createTime"},
            {MomentRole, "moment"}};
}

std::optional<MomentItem> MomentListModel::find(qint64 id) const {
    const int row = rowOf(id);
    if (row < 0) return std::nullopt;
    return m_rows.at(row);
}

std::optional<qint64> MomentListModel::lastId() const {
    if (m_rows.isEmpty()) return std::nullopt;
    return m_rows.last().id;
}

void MomentListModel::replaceAll(QList<MomentItem> items) {
    beginResetModel();
    m_rows = std::move(items);
    m_index.rebuild(m_rows, idOf);
    endResetModel();
}

void MomentListModel::clear() {
    if (m_rows.isEmpty()) return;
    replaceAll({});
}

int MomentListModel::appendNew(const QList<MomentItem>& items) {
    QList<MomentItem> fresh;
    for (const MomentItem& item : items)
        if (!m_index.contains(item.id)) fresh.append(item);
    if (fresh.isEmpty()) return 0;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_rows.append(fresh);
    m_index.appended(m_rows, idOf, first);
    endInsertRows();
    return int(fresh.size());
}

void MomentListModel::update(const MomentItem& item) {
    const int row = rowOf(item.id);
    if (row < 0) return;
    const QList<int> roles = changedRoles(m_rows.at(row), item);
    m_rows[row] = item;
    if (roles.isEmpty()) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

void MomentListModel::remove(qint64 id) {
    const int row = rowOf(id);
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_index.removed(m_rows, idOf, id, row);
    endRemoveRows();
}

QList<int> MomentListModel::changedRoles(const MomentItem& a, const MomentItem& b) {
    QList<int> roles;
    if (a.content != b.content) roles << Qt::DisplayRole << ContentRole;
    if (a.content != b.content || a.nick != b.nick) roles << Qt::AccessibleTextRole;
    if (a.uid != b.uid) roles << AuthorRole;
    if (a.nick != b.nick) roles << NickRole;
    if (a.avatar != b.avatar) roles << AvatarRole;
    if (a.imagePaths != b.imagePaths) roles << ImagesRole;
    if (a.videoURL != b.videoURL) roles << VideoRole;
    if (a.liked != b.liked) roles << LikedRole;
    if (a.likeCount != b.likeCount) roles << LikeCountRole;
    if (a.commentCount != b.commentCount) roles << CommentCountRole;
    if (a.comments != b.comments) roles << CommentsRole;
    if (a.createTime != b.createTime) roles << CreateTimeRole;
    if (!(a == b)) roles << MomentRole;
    return roles;
}

} // namespace kivo
