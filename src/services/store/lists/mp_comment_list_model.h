#pragma once

#include "models/official_accounts/mp_article_comment.h"
#include "services/store/lists/feed_list_model.h"

#include <QList>

namespace kivo {

// The first page of an article's comments, in the server's order.
class MpCommentListModel : public FeedListModel<MpArticleComment, MpCommentListModel> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NickRole, // the nick, else "用户"
        TextRole, // empty when absent
        TimeRole, // as received; empty when absent
        CommentRole,
    };
    Q_ENUM(Role)

    explicit MpCommentListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MpArticleComment>& comments() const { return m_rows; }

    static QList<int> changedRoles(const MpArticleComment& before, const MpArticleComment& after);
};

} // namespace kivo
