/*
 * Serves the channels feed to views from the shared FeedListModel rows. data() maps each role onto
 * a ChannelVideo field, giving empty text or 0 for fields the server left out. changedRoles tells
 * the base class which roles to announce when replaceRow writes a row. The follow helpers walk
 * every loaded row and rewrite only those whose mark differs, so followedOfAuthor can take an
 * author's marks and restoreFollowed can put them back by video id.
 */
#include "services/store/lists/channel_video_list_model.h"

namespace kivo {

ChannelVideoListModel::ChannelVideoListModel(QObject* parent)
    : FeedListModel(parent) {
}

QVariant ChannelVideoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const ChannelVideo& v = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return v.title.value_or(QString());
    case IdRole:
        return v.id;
    case CoverRole:
        return v.coverURL.value_or(QString());
    case VideoRole:
        return v.videoURL.value_or(QString());
    case NickRole:
        return v.nick.value_or(QString());
    case AuthorRole:
        return v.uid.value_or(0);
    case LikedRole:
        return v.liked;
    case LikeCountRole:
        return v.likeCount;
    case CommentCountRole:
        return v.commentCount;
    case FavoritedRole:
        return v.favorited;
    case FollowedRole:
        return v.followed;
    case CreateTimeRole:
        return v.createTime.value_or(QString());
    case VideoRecordRole:
        return QVariant::fromValue(v);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelVideoListModel::roleNames() const {
    return {{IdRole, "videoId"},
            {TitleRole, "title"},
            {CoverRole, "cover"},
            {VideoRole, "video"},
            {NickRole, "nick"},
            {AuthorRole, "uid"},
            {LikedRole, "liked"},
            {LikeCountRole, "likeCount"},
            {CommentCountRole, "commentCount"},
            {FavoritedRole, "favorited"},
            {FollowedRole, "followed"},
            {CreateTimeRole, "createTime"},
            {VideoRecordRole, "videoRecord"}};
}

void ChannelVideoListModel::setFollowedForAuthor(qint64 uid, bool followed) {
    // A user action over the loaded pages, not a per-frame event: a pass over
    // the listed videos is cheap, and only changed rows are announced.
    for (int row = 0; row < m_rows.size(); ++row) {
        const ChannelVideo& video = m_rows.at(row);
        // video.uid is optional, so a video with no known author never equals uid and is skipped,
        // as is one already carrying the wanted mark. Example: with three rows by uid 7, one
        // already followed, following 7 rewrites two rows.
        if (video.uid != uid || video.followed == followed) continue;
        // A copy is rewritten because video refers into m_rows. replaceRow compares the stored row
        // with the record before writing, so passing the stored row itself would find no change
        // and announce nothing.
        ChannelVideo next = video;
        next.followed = followed;
        replaceRow(row, next);
    }
}

QHash<qint64, bool> ChannelVideoListModel::followedOfAuthor(qint64 uid) const {
    QHash<qint64, bool> marks;
    for (const ChannelVideo& video : m_rows)
        if (video.uid == uid) marks.insert(video.id, video.followed);
    return marks;
}

void ChannelVideoListModel::restoreFollowed(const QHash<qint64, bool>& marks) {
    for (int row = 0; row < m_rows.size(); ++row) {
        const ChannelVideo& video = m_rows.at(row);
        // The lookup goes by id rather than by row, so marks still apply after pages were appended
        // or rows changed place. Ids that are no longer listed are simply never visited.
        const auto mark = marks.constFind(video.id);
        if (mark == marks.cend() || video.followed == *mark) continue;
        ChannelVideo next = video;
        next.followed = *mark;
        replaceRow(row, next);
    }
}

QList<int> ChannelVideoListModel::changedRoles(const ChannelVideo& a, const ChannelVideo& b) {
    QList<int> roles;
    // data() serves DisplayRole, AccessibleTextRole and TitleRole all from the title, so a new
    // title announces all three.
    if (a.title != b.title) roles << Qt::DisplayRole << Qt::AccessibleTextRole << TitleRole;
    if (a.coverURL != b.coverURL) roles << CoverRole;
    if (a.videoURL != b.videoURL) roles << VideoRole;
    if (a.nick != b.nick) roles << NickRole;
    if (a.uid != b.uid) roles << AuthorRole;
    if (a.liked != b.liked) roles << LikedRole;
    if (a.likeCount != b.likeCount) roles << LikeCountRole;
    if (a.commentCount != b.commentCount) roles << CommentCountRole;
    if (a.favorited != b.favorited) roles << FavoritedRole;
    if (a.followed != b.followed) roles << FollowedRole;
    if (a.createTime != b.createTime) roles << CreateTimeRole;
    // The whole-record role fires whenever the two records compare unequal, even when only fields
    // without a role of their own differ. An empty list makes replaceRow write the row without
    // announcing anything.
    if (!(a == b)) roles << VideoRecordRole;
    return roles;
}

} // namespace kivo
