/*
 * Keeps only the groups whose name, read from the source through nameAt, contains the trimmed
 * search text, ignoring case. Rows stay in the source's order.
 */
#include "views/group/group_filter_model.h"

#include "services/store/lists/group_list_model.h"

namespace kivo {

GroupFilterModel::GroupFilterModel(GroupListModel* groups, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_groups(groups) {
    setSourceModel(groups);
    setFilterRole(GroupListModel::NameRole);
    setDynamicSortFilter(true);
}

void GroupFilterModel::setSearchText(const QString& text) {
    const QString needle = text.trimmed();
    // A text equal to the current needle after trimming skips the refilter. For example, typing a
    // trailing space changes nothing.
    if (needle == m_needle) return;
    m_needle = needle;
    invalidateFilter();
}

bool GroupFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // An empty needle accepts every row.
    if (m_needle.isEmpty()) return true;
    return m_groups->nameAt(sourceRow).contains(m_needle, Qt::CaseInsensitive);
}

} // namespace kivo
