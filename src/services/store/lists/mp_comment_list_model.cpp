/*
 * Serves an article's comments to views: data() answers each role from the row's MpArticleComment
 * in the base's m_rows. A missing nick becomes 用户, and missing text or time becomes an empty
 * string. changedRoles names the roles to announce for a replaced record.
 */
#include "services/store/lists/mp_comment_list_model.h"

namespace kivo {

MpCommentListModel::MpCommentListModel(QObject* parent)
    : FeedListModel(parent) {
}

QVariant MpCommentListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MpArticleComment& c = m_rows.at(index.row());
    switch (role) {
    case NickRole:
        return c.nick.value_or(QStringLiteral("用户"));
    case Qt::DisplayRole:
    case TextRole:
        return c.text.value_or(QString());
    case Qt::AccessibleTextRole:
        // Uses the same fallbacks as NickRole and TextRole joined by a full-width colon, so a
        // comment with neither field reads 用户：.
        return c.nick.value_or(QStringLiteral("用户")) + QStringLiteral("：") +
               c.text.value_or(QString());
    case TimeRole:
        return c.createTime.value_or(QString());
    case IdRole:
        return c.id;
    case CommentRole:
        return QVariant::fromValue(c);
    default:
        return {};
    }
}

QHash<int, QByteArray> MpCommentListModel::roleNames() const {
    return {{IdRole, "commentId"},
            {NickRole, "nick"},
            {TextRole, "text"},
            {TimeRole, "createTime"},
            {CommentRole, "comment"}};
}

QList<int> MpCommentListModel::changedRoles(const MpArticleComment& before,
                                            const MpArticleComment& after) {
    // Equal records announce nothing; any difference announces every role.
    if (before == after) return {};
    return {Qt::DisplayRole, Qt::AccessibleTextRole, NickRole, TextRole, TimeRole, CommentRole};
}

} // namespace kivo
