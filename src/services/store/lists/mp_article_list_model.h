#pragma once

#include "models/official_accounts/mp_article.h"
#include "services/store/lists/feed_list_model.h"

#include <QList>

namespace kivo {

// Official-account articles in the server's order: the hub's article list
// and an account's pushed articles.
class MpArticleListModel : public FeedListModel<MpArticle, MpArticleListModel> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        CoverRole,
        MpNameRole, // the account's name, else "公众号"
        ViewCountRole,
        CreateTimeRole, // empty when absent
        ArticleRole,    // the whole MpArticle
    };
    Q_ENUM(Role)

    explicit MpArticleListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MpArticle>& articles() const { return m_rows; }

    static QList<int> changedRoles(const MpArticle& before, const MpArticle& after);
};

} // namespace kivo
