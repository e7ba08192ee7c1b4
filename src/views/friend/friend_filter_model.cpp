/*
 * Wraps the store's friend list in a proxy. The filter matches each row's name against the trimmed
 * search text. With Order::byLetterAndName the proxy also sorts by the store's per-row sort key.
 * setSearchText re-runs only the filter, and dynamic sorting keeps the order current as rows
 * change.
 */
#include "views/friend/friend_filter_model.h"

#include "services/store/lists/friend_list_model.h"

namespace kivo {

FriendFilterModel::FriendFilterModel(FriendListModel* friends, Order order, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_friends(friends) {
    setSourceModel(friends);
    // A row is placed again when its key changes, and searched again when
    // its name does.
    setSortRole(FriendListModel::SortKeyRole);
    setFilterRole(FriendListModel::NameRole);
    setDynamicSortFilter(true);
    // With Order::store, sort() is never called, so the proxy keeps the source order.
    if (order == Order::byLetterAndName) sort(0);
}

void FriendFilterModel::setSearchText(const QString& text) {
    const QString needle = text.trimmed();
    // Texts that are equal once trimmed, such as " bo" and "bo ", do not filter again.
    if (needle == m_needle) return;
    m_needle = needle;
    invalidateFilter();
}

bool FriendFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_needle.isEmpty()) return true;
    // The name is read from the store by source row; the filter role set above is not consulted
    // here.
    return m_friends->nameAt(sourceRow).contains(m_needle, Qt::CaseInsensitive);
}

bool FriendFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The indexes given to lessThan belong to the source model, so their rows address the store
    // directly.
    const FriendSortKey& a = m_friends->sortKey(left.row());
    const FriendSortKey& b = m_friends->sortKey(right.row());
    if (friendKeyLess(a, b)) return true;
    if (friendKeyLess(b, a)) return false;
    // Equal keys keep the store's order.
    return left.row() < right.row();
}

} // namespace kivo
