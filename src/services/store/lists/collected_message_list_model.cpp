/*
 * Serves the favourites from the shared FeedListModel rows. data() maps roles onto
 * CollectedMessage fields and resolves the thumbnail through AppConfig. removeAll deletes by id
 * through the base class's protected remove, repeating while the index still reports the id.
 */
#include "services/store/lists/collected_message_list_model.h"

#include "config/app_config.h"

namespace kivo {

CollectedMessageListModel::CollectedMessageListModel(QObject* parent)
    : FeedListModel(parent) {
}

QVariant CollectedMessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const CollectedMessage& item = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return item.title;
    case Qt::AccessibleTextRole:
        // The spoken text joins title and time with a full-width comma: title "Note" and time
        // "10:00" give "Note，10:00". Without a time it is just the title.
        return item.createTime ? item.title + QStringLiteral("，") + *item.createTime : item.title;
    case IdRole:
        return item.id;
    case ThumbRole:
        return AppConfig::resolveResourceURL(item.thumbUrl).value_or(QUrl());
    case TimeRole:
        return item.createTime.value_or(QString());
    case MessageRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> CollectedMessageListModel::roleNames() const {
    return {{IdRole, "collectId"},
            {TitleRole, "title"},
            {ThumbRole, "thumb"},
            {TimeRole, "createTime"},
            {MessageRole, "message"}};
}

int CollectedMessageListModel::removeAll(qint64 id) {
    int removed = 0;
    // Each pass removes one row through remove(), which emits its own removal. An id that is not
    // listed gives 0.
    while (contains(id)) {
        remove(id);
        ++removed;
    }
    return removed;
}

QList<int> CollectedMessageListModel::changedRoles(const CollectedMessage& before,
                                                   const CollectedMessage& after) {
    // Any difference announces every role, without checking fields one by one.
    if (before == after) return {};
    return {Qt::DisplayRole, Qt::AccessibleTextRole, TitleRole, ThumbRole, TimeRole, MessageRole};
}

} // namespace kivo
