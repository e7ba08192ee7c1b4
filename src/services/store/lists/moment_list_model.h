#pragma once

#include "models/moments/moment_item.h"
#include "services/store/lists/feed_list_model.h"

#include <QList>

namespace kivo {

// The moments feed in the server's order. A like or a comment changes its
// post's one row in place; a deleted post leaves the list.
class MomentListModel : public FeedListModel<MomentItem, MomentListModel> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        AuthorRole, // the author's uid, 0 when unknown
        NickRole,
        AvatarRole,
        ContentRole,
        ImagesRole,
        VideoRole,
        LikedRole,
        LikeCountRole,
        CommentCountRole,
        CommentsRole,
        CreateTimeRole,
        MomentRole, // the whole MomentItem
    };
    Q_ENUM(Role)

    explicit MomentListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MomentItem>& items() const { return m_rows; }
    // Takes a post out of the list (a deleted post); nothing when not listed.
    using FeedListModel::remove;

    static QList<int> changedRoles(const MomentItem& before, const MomentItem& after);
};

} // namespace kivo
