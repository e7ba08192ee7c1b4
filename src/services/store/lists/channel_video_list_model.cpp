#include "services/store/lists/channel_video_list_model.h"

namespace kivo {

namespace {

qint64 idOf(const ChannelVideo& video) {
    return video.id;
}

} // namespace

ChannelVideoListModel::ChannelVideoListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int ChannelVideoListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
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

std::optional<ChannelVideo> ChannelVideoListModel::find(qint64 id) const {
    const int row = rowOf(id);
    if (row < 0) return std::nullopt;
    return m_rows.at(row);
}

std::optional<qint64> ChannelVideoListModel::lastId() const {
    if (m_rows.isEmpty()) return std::nullopt;
    return m_rows.last().id;
}

void ChannelVideoListModel::replaceAll(QList<ChannelVideo> videos) {
    beginResetModel();
    m_rows = std::move(videos);
    m_index.rebuild(m_rows, idOf);
    endResetModel();
}

void ChannelVideoListModel::clear() {
    if (m_rows.isEmpty()) return;
    replaceAll({});
}

int ChannelVideoListModel::appendNew(const QList<ChannelVideo>& videos) {
    QList<ChannelVideo> fresh;
    for (const ChannelVideo& video : videos)
        if (!m_index.contains(video.id)) fresh.append(video);
    if (fresh.isEmpty()) return 0;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_rows.append(fresh);
    m_index.appended(m_rows, idOf, first);
    endInsertRows();
    return int(fresh.size());
}

void ChannelVideoListModel::update(const ChannelVideo& video) {
    const int row = rowOf(video.id);
    if (row >= 0) replaceRow(row, video);
}

void ChannelVideoListModel::setFollowedForAuthor(qint64 uid, bool followed) {
    // A user action over the loaded pages, not a per-frame event: a pass over
    // the listed videos is cheap, and only changed rows are announced.
    for (int row = 0; row < m_rows.size(); ++row) {
        const ChannelVideo& video = m_rows.at(row);
        if (video.uid != uid || video.followed == followed) continue;
        ChannelVideo next = video;
        next.followed = followed;
        replaceRow(row, next);
    }
}

void ChannelVideoListModel::replaceRow(int row, const ChannelVideo& video) {
    const QList<int> roles = changedRoles(m_rows.at(row), video);
    m_rows[row] = video;
    if (roles.isEmpty()) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

QList<int> ChannelVideoListModel::changedRoles(const ChannelVideo& a, const ChannelVideo& b) {
    QList<int> roles;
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
    if (!(a == b)) roles << VideoRecordRole;
    return roles;
}

} // namespace kivo
