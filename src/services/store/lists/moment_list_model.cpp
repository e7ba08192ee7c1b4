/*
 * Exposes each moment row through named roles for views, with absent optional fields read as empty
 * text or 0. changedRoles compares two versions of one moment and lists only the roles whose
 * values differ, which suits a change signal narrowed to those roles.
 */
#include "services/store/lists/moment_list_model.h"

namespace kivo {

MomentListModel::MomentListModel(QObject* parent)
    : FeedListModel(parent) {
}

QVariant MomentListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MomentItem& m = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ContentRole:
        return m.content.value_or(QString());
    case Qt::AccessibleTextRole:
        // An absent nick or content reads as an empty string on its side of the newline.
        return m.nick.value_or(QString()) + u'\n' + m.content.value_or(QString());
    case IdRole:
        return m.id;
    case AuthorRole:
        // 0 when the author id is absent.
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

// DisplayRole and ContentRole both read content, and the accessible text reads content and nick,
// so each of those changes names every role that shows it. MomentRole is added whenever the items
// compare unequal. E.g. a like count going from 3 to 4 yields LikeCountRole and MomentRole, while
// equal items yield an empty list.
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
