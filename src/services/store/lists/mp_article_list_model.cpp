/*
 * Serves official-account articles to views: data() maps each role to a field of the row's
 * MpArticle, which is held in m_rows by the FeedListModel base. Absent optional fields become an
 * empty string, except the account name, which falls back to 公众号. changedRoles names the roles to
 * announce for a replaced record.
 */
#include "services/store/lists/mp_article_list_model.h"

namespace kivo {

MpArticleListModel::MpArticleListModel(QObject* parent)
    : FeedListModel(parent) {
}

QVariant MpArticleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MpArticle& a = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The title serves as the display text, the accessible text and the title role alike.
    case Qt::AccessibleTextRole:
    case TitleRole:
        return a.title;
    case IdRole:
        return a.id;
    case CoverRole:
        return a.cover.value_or(QString());
    case MpNameRole:
        return a.mpName.value_or(QStringLiteral("公众号"));
    case ViewCountRole:
        return a.viewCount;
    case CreateTimeRole:
        return a.createTime.value_or(QString());
    case ArticleRole:
        return QVariant::fromValue(a);
    default:
        return {};
    }
}

QHash<int, QByteArray> MpArticleListModel::roleNames() const {
    return {{IdRole, "articleId"},   {TitleRole, "title"},         {CoverRole, "cover"},
            {MpNameRole, "mpName"},  {ViewCountRole, "viewCount"}, {CreateTimeRole, "createTime"},
            {ArticleRole, "article"}};
}

QList<int> MpArticleListModel::changedRoles(const MpArticle& before, const MpArticle& after) {
    // Equal records announce nothing, so a refresh with the same data emits no signal. Any
    // difference announces every role.
    if (before == after) return {};
    return {Qt::DisplayRole, Qt::AccessibleTextRole, TitleRole,      CoverRole,
            MpNameRole,      ViewCountRole,          CreateTimeRole, ArticleRole};
}

} // namespace kivo
