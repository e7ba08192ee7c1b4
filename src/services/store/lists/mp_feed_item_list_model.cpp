/*
 * Keeps a conversation's bubbles in two parallel lists: the records and each record's displayText,
 * which must stay the same length. replaceAll rebuilds both lists under a model reset, and append
 * extends both inside one row insertion. data() reads the cached text for the display, accessible
 * and DisplayTextRole roles, so displayText runs once per row rather than on every paint.
 */
#include "services/store/lists/mp_feed_item_list_model.h"

namespace kivo {

MpFeedItemListModel::MpFeedItemListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int MpFeedItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MpFeedItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MpSessionFeedItem& item = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case DisplayTextRole:
        return m_texts.at(index.row());
    case IdRole:
        return item.id;
    case IsMineRole:
        return item.isMine;
    case IsArticleRole:
        return item.isArticle();
    case CoverRole:
        return item.cover.value_or(QString());
    case ItemRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> MpFeedItemListModel::roleNames() const {
    return {{IdRole, "itemId"},           {IsMineRole, "isMine"},
            {IsArticleRole, "isArticle"}, {DisplayTextRole, "displayText"},
            {CoverRole, "cover"},         {ItemRole, "item"}};
}

void MpFeedItemListModel::replaceAll(QList<MpSessionFeedItem> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // The text cache is rebuilt entirely inside the reset, so no view reads the two lists while
    // their lengths differ.
    m_texts.clear();
    m_texts.reserve(m_rows.size());
    for (const MpSessionFeedItem& item : std::as_const(m_rows))
        m_texts.append(item.displayText());
    endResetModel();
}

void MpFeedItemListModel::append(const QList<MpSessionFeedItem>& rows) {
    // An empty batch returns early, since beginInsertRows would otherwise be handed a range whose
    // last row is before its first.
    if (rows.isEmpty()) return;
    const int first = int(m_rows.size());
    // Example: 5 existing rows plus 3 new ones announce rows 5 to 7.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (const MpSessionFeedItem& item : rows) {
        m_rows.append(item);
        m_texts.append(item.displayText());
    }
    endInsertRows();
}

} // namespace kivo
