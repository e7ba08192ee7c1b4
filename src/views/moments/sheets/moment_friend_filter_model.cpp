/*
 * Wraps the store's friend list in a proxy that hides friends whose display name and nick do not
 * contain the keyword, compared in lowercase under the current locale. Each friend's lowercased
 * texts are cached by uid and rebuilt only when the name or nick changes. The chosen state is not
 * stored in the source. data computes it from the caller's set, and selectionChanged must be
 * called after that set changes to repaint the row.
 */
#include "views/moments/sheets/moment_friend_filter_model.h"

#include "services/store/lists/friend_list_model.h"

namespace kivo {

MomentFriendFilterModel::MomentFriendFilterModel(FriendListModel& friends,
                                                 const QSet<qint64>& selected, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_friends(friends)
    , m_selected(selected) {
    setSourceModel(&friends);
    // A changed friend (any change announces the whole record) is checked
    // again as it comes.
    setFilterRole(FriendListModel::FriendRole);
    setDynamicSortFilter(true);
}

void MomentFriendFilterModel::setKeyword(const QString& text) {
    const QString keyword = text.trimmed();
    if (keyword == m_keyword) return;
    m_keyword = keyword;
    // The keyword is folded once here, so each row check only compares already-folded texts.
    m_foldedKeyword = m_locale.toLower(keyword);
    // Only the filter is re-run; no re-sort is requested.
    invalidateRowsFilter();
}

qint64 MomentFriendFilterModel::uidAt(int row) const {
    const QModelIndex source = mapToSource(index(row, 0));
    // A row outside the filtered range yields uid 0.
    return source.isValid() ? m_friends.at(source.row()).uid : 0;
}

void MomentFriendFilterModel::selectionChanged(qint64 uid) {
    const int sourceRow = m_friends.rowOf(uid);
    if (sourceRow < 0) return;
    const QModelIndex shown = mapFromSource(m_friends.index(sourceRow, 0));
    // SelectedRole comes from the external set, not from the source model, so the proxy has to
    // announce the change itself. A friend hidden by the filter gets no signal.
    if (shown.isValid()) Q_EMIT dataChanged(shown, shown, {SelectedRole});
}

QVariant MomentFriendFilterModel::data(const QModelIndex& index, int role) const {
    if (role == SelectedRole) {
        const QModelIndex source = mapToSource(index);
        return source.isValid() && m_selected.contains(m_friends.at(source.row()).uid);
    }
    if (role == Qt::AccessibleTextRole) {
        const QModelIndex source = mapToSource(index);
        if (!source.isValid()) return {};
        const bool chosen = m_selected.contains(m_friends.at(source.row()).uid);
        return m_friends.nameAt(source.row()) +
               (chosen ? QStringLiteral("，已选") : QStringLiteral("，未选"));
    }
    return QSortFilterProxyModel::data(index, role);
}

const MomentFriendFilterModel::Folded& MomentFriendFilterModel::folded(int sourceRow) const {
    const Friend& row = m_friends.at(sourceRow);
    const QString& name = m_friends.nameAt(sourceRow);
    const QString nick = row.nick.value_or(QString());
    // An entry is created on the first lookup for a uid. It is recomputed whenever the current
    // name or nick differs from the texts it was folded from.
    Folded& entry = m_folded[row.uid];
    if (!entry.ready || entry.name != name || entry.nick != nick) {
        entry.ready = true;
        entry.name = name;
        entry.nick = nick;
        entry.foldedName = m_locale.toLower(name);
        entry.foldedNick = m_locale.toLower(nick);
    }
    return entry;
}

bool MomentFriendFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_keyword.isEmpty()) return true;
    const Folded& entry = folded(sourceRow);
    if (entry.foldedName.contains(m_foldedKeyword)) return true;
    return !entry.nick.isEmpty() && entry.foldedNick.contains(m_foldedKeyword);
}

} // namespace kivo
