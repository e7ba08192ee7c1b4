#pragma once

#include "models/channels/channel_video.h"
#include "services/store/lists/feed_list_model.h"

#include <QHash>
#include <QList>

namespace kivo {

// The channels feed in the server's order. A like or a follow changes only
// the rows concerned.
class ChannelVideoListModel : public FeedListModel<ChannelVideo, ChannelVideoListModel> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        CoverRole,
        VideoRole,
        NickRole,
        AuthorRole, // the author's uid, 0 when unknown
        LikedRole,
        LikeCountRole,
        CommentCountRole,
        FavoritedRole,
        FollowedRole,
        CreateTimeRole,
        VideoRecordRole, // the whole ChannelVideo
    };
    Q_ENUM(Role)

    explicit ChannelVideoListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChannelVideo>& videos() const { return m_rows; }
    // Marks every listed video of the author; only rows whose mark changes
    // are announced.
    void setFollowedForAuthor(qint64 uid, bool followed);
    // Each listed video of the author, by id, with its follow mark.
    QHash<qint64, bool> followedOfAuthor(qint64 uid) const;
    // Puts back the marks taken by followedOfAuthor on the videos still
    // listed; only rows whose mark changes are announced.
    void restoreFollowed(const QHash<qint64, bool>& marks);

    static QList<int> changedRoles(const ChannelVideo& before, const ChannelVideo& after);
};

} // namespace kivo
