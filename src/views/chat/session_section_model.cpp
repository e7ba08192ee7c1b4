/*
 * Maps the chat list's rows onto the store's session list by keeping two ascending lists of source
 * rows, one for the ordinary section and one for the folded section. It patches these lists as the
 * source inserts, removes, moves and changes rows, so views get row-level signals instead of
 * resets. Source resets, layout changes and moves of several rows rebuild everything. The search
 * text and the folded ids decide each row's section through placeOf. After source changes, the
 * folded ids are read again once per event-loop turn, because folding sends no signal of its own.
 */
#include "views/chat/session_section_model.h"

#include "settings/local_prefs.h"

#include <QTimer>

#include <climits>

#include <algorithm>

namespace kivo {

namespace {

// The index of a source row in an ascending list, or -1.
int indexIn(const QList<int>& list, int sourceRow) {
    const auto it = std::lower_bound(list.begin(), list.end(), sourceRow);
    return it != list.end() && *it == sourceRow ? int(it - list.begin()) : -1;
}

// Gives the index where sourceRow would go to keep the list ascending. For [2, 5, 9], 5 gives 1
// and 10 gives 3.
int lowerBound(const QList<int>& list, int sourceRow) {
    return int(std::lower_bound(list.begin(), list.end(), sourceRow) - list.begin());
}

// Adds delta to every entry in [from, to] (source rows); the entries stay
// ascending because the whole range shifts alike.
void shift(QList<int>& list, int from, int to, int delta) {
    for (int i = lowerBound(list, from); i < list.size() && list[i] <= to; ++i)
        list[i] += delta;
}

} // namespace

// The default reader takes the folded ids from the local preferences. The first build needs no
// reset signals because nothing is connected yet.
SessionSectionModel::SessionSectionModel(SessionListModel* source, QObject* parent)
    : QAbstractListModel(parent)
    , m_source(source)
    , m_readFolded([] { return LocalPrefs::foldedChatIds(); }) {
    m_foldedIds = m_readFolded();
    rebuild();
    // A source reset also reads the folded ids again, while a layout change only renumbers rows.
    // The stored source rows are stale after either, so both rebuild under a full reset.
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        beginResetModel();
        m_foldedIds = m_readFolded();
        rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsInserted, this, &SessionSectionModel::onRowsInserted);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &SessionSectionModel::onRowsRemoved);
    connect(source, &QAbstractItemModel::rowsMoved, this, &SessionSectionModel::onRowsMoved);
    connect(source, &QAbstractItemModel::dataChanged, this, &SessionSectionModel::onDataChanged);
}

int SessionSectionModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // With 3 ordinary and 2 folded chats this is 3 + 1 + 2 = 6 when expanded and 4 when collapsed.
    // With no folded chats there is no folded row, so the count is 3.
    if (m_folded.isEmpty()) return int(m_main.size());
    return int(m_main.size()) + 1 + (m_showFolded ? int(m_folded.size()) : 0);
}

QVariant SessionSectionModel::data(const QModelIndex& index, int role) const {
    // The bounds come from rowCount, so every session row that reaches the last line has a source
    // row. The folded row answers its own roles; all other rows go to the source.
    if (!index.isValid() || index.row() >= rowCount() || !m_source) return {};
    const RowKind kind = kindAt(index.row());
    if (role == KindRole) return int(kind);
    if (kind == RowKind::Folded) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return foldedTitle(int(m_folded.size()));
        case FoldedCountRole:
            return int(m_folded.size());
        case FoldedExpandedRole:
            return m_showFolded;
        default:
            return {};
        }
    }
    return m_source->data(m_source->index(*sourceRow(index.row())), role);
}

void SessionSectionModel::setFilter(const QString& text) {
    if (text == m_filter) return;
    // The typed text is kept as it is for filter(). Rows are only rebuilt when the trimmed needle
    // changes.
    m_filter = text;
    const QString needle = text.trimmed();
    if (needle == m_needle) return; // only the untrimmed text changed
    // Entering or leaving a search regroups every row, because a search puts all matches in the
    // ordinary section and none under the folded row. So the whole model resets.
    beginResetModel();
    m_needle = needle;
    rebuild();
    endResetModel();
}

void SessionSectionModel::setShowFolded(bool show) {
    if (show == m_showFolded) return;
    const int header = foldedRow();
    // With no folded row there are no rows to add or remove. The flag is kept and takes effect
    // once a folded chat appears.
    if (header < 0) {
        m_showFolded = show;
        return;
    }
    // The folded chats sit right below the header. With 3 ordinary and 2 folded chats the header
    // is row 3, and rows 4 to 5 appear or go.
    const int first = header + 1;
    const int last = header + int(m_folded.size());
    if (show) {
        beginInsertRows({}, first, last);
        m_showFolded = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, first, last);
        m_showFolded = false;
        endRemoveRows();
    }
    // The header row stays, but its expanded state changed, so views reading FoldedExpandedRole
    // are told.
    const QModelIndex headerIndex = index(header);
    emit dataChanged(headerIndex, headerIndex, {FoldedExpandedRole});
}

void SessionSectionModel::setFoldedIdsReader(FoldedIdsReader reader) {
    m_readFolded = std::move(reader);
    refreshFolded();
}

void SessionSectionModel::refreshFolded() {
    // Clearing the flag first makes a pending timer tick skip its own check. An unchanged set
    // costs no reset.
    m_foldedCheckDue = false;
    QSet<qint64> ids = m_readFolded();
    if (ids == m_foldedIds) return;
    beginResetModel();
    m_foldedIds = std::move(ids);
    rebuild();
    endResetModel();
}

SessionSectionModel::RowKind SessionSectionModel::kindAt(int row) const {
    // The folded row sits right after the ordinary chats and exists only while some chat is
    // folded. Any other row, even one out of range, counts as a session.
    return !m_folded.isEmpty() && row == m_main.size() ? RowKind::Folded : RowKind::Session;
}

std::optional<int> SessionSectionModel::sourceRow(int row) const {
    if (row < 0) return std::nullopt;
    if (row < m_main.size()) return m_main.at(row);
    // With 3 ordinary chats, row 3 gives -1 (the folded row) and row 4 gives index 0 of the folded
    // list. That index only counts while the group is expanded.
    const int inFolded = row - int(m_main.size()) - 1;
    if (inFolded < 0 || !m_showFolded || inFolded >= m_folded.size()) return std::nullopt;
    return m_folded.at(inFolded);
}

const SessionRow* SessionSectionModel::sessionRowAt(int row) const {
    const auto source = sourceRow(row);
    if (!source || !m_source || *source >= m_source->count()) return nullptr;
    return &m_source->rowAt(*source);
}

int SessionSectionModel::rowOfChat(qint64 chatId) const {
    if (!m_source) return -1;
    const int source = m_source->rowOf(chatId);
    if (source < 0) return -1;
    if (const int i = indexIn(m_main, source); i >= 0) return i;
    // A chat inside a collapsed folded group has no row, so proxyRowOf returns -1 for it.
    if (const int i = indexIn(m_folded, source); i >= 0) return proxyRowOf(Place::Folded, i);
    return -1;
}

QString SessionSectionModel::foldedTitle(int count) {
    return QStringLiteral("折叠的聊天（%1）").arg(count);
}

bool SessionSectionModel::matches(const SessionRow& row, const QString& needle) {
    return row.displayName.contains(needle, Qt::CaseInsensitive) ||
           row.preview.contains(needle, Qt::CaseInsensitive);
}

SessionSectionModel::Place SessionSectionModel::placeOf(int sourceRow) const {
    const SessionRow& row = m_source->rowAt(sourceRow);
    // A search overrides folding. A folded chat that matches is listed among the ordinary rows,
    // and one that does not match is not listed at all.
    if (searching()) return matches(row, m_needle) ? Place::Main : Place::None;
    return m_foldedIds.contains(row.session.id) ? Place::Folded : Place::Main;
}

void SessionSectionModel::rebuild() {
    m_main.clear();
    m_folded.clear();
    if (!m_source) return;
    const int count = m_source->count();
    // Space is reserved only outside a search, where the ordinary list can hold every source row.
    m_main.reserve(searching() ? 0 : count);
    for (int row = 0; row < count; ++row) {
        const Place place = placeOf(row);
        if (place != Place::None) listOf(place).append(row);
    }
}

int SessionSectionModel::proxyRowOf(Place place, int index) const {
    if (place == Place::Main) return index;
    // A folded chat at index i is shown at mainCount + 1 + i, below the header. When the group is
    // collapsed it has no row and gives -1.
    return m_showFolded ? int(m_main.size()) + 1 + index : -1;
}

// Expects the lists to be shifted already for the new row and the row not yet listed. lowerBound
// picks the spot that keeps the section ascending. A row placed nowhere, such as a non-match while
// searching, is skipped.
void SessionSectionModel::insertEntry(int sourceRow) {
    const Place place = placeOf(sourceRow);
    if (place == Place::None) return;
    QList<int>& list = listOf(place);
    const int at = lowerBound(list, sourceRow);
    if (place == Place::Main) {
        beginInsertRows({}, at, at);
        m_main.insert(at, sourceRow);
        endInsertRows();
        return;
    }
    if (m_folded.isEmpty()) {
        // The folded row appears with its first chat.
        const int header = int(m_main.size());
        // The header and, when expanded, the chat below it are inserted together. With 3 ordinary
        // chats that is row 3 alone when collapsed, or rows 3 to 4 when expanded.
        beginInsertRows({}, header, header + (m_showFolded ? 1 : 0));
        m_folded.insert(at, sourceRow);
        endInsertRows();
        return;
    }
    // When collapsed, the new chat has no row to insert. Either way the header's count and title
    // change, so the header gets a dataChanged.
    if (m_showFolded) {
        const int row = proxyRowOf(Place::Folded, at);
        beginInsertRows({}, row, row);
        m_folded.insert(at, sourceRow);
        endInsertRows();
    } else {
        m_folded.insert(at, sourceRow);
    }
    const QModelIndex header = index(foldedRow());
    emit dataChanged(header, header, {Qt::DisplayRole, Qt::AccessibleTextRole, FoldedCountRole});
}

void SessionSectionModel::removeEntry(Place place, int at) {
    if (place == Place::Main) {
        beginRemoveRows({}, at, at);
        m_main.removeAt(at);
        endRemoveRows();
        return;
    }
    if (m_folded.size() == 1) {
        // The folded row goes with its last chat.
        const int header = int(m_main.size());
        // Removes the header and, when expanded, the chat below it, under one signal.
        beginRemoveRows({}, header, header + (m_showFolded ? 1 : 0));
        m_folded.clear();
        endRemoveRows();
        return;
    }
    if (m_showFolded) {
        const int row = proxyRowOf(Place::Folded, at);
        beginRemoveRows({}, row, row);
        m_folded.removeAt(at);
        endRemoveRows();
    } else {
        m_folded.removeAt(at);
    }
    const QModelIndex header = index(foldedRow());
    emit dataChanged(header, header, {Qt::DisplayRole, Qt::AccessibleTextRole, FoldedCountRole});
}

void SessionSectionModel::scheduleFoldedCheck() {
    // Folding happens elsewhere and announces nothing; look once per turn of
    // the event loop in which the list changed, not once per change.
    if (m_foldedCheckDue) return;
    m_foldedCheckDue = true;
    // The model is the timer's context, so the tick is dropped if the model is destroyed. The flag
    // is checked again because refreshFolded may already have run.
    QTimer::singleShot(0, this, [this] {
        if (m_foldedCheckDue) refreshFolded();
    });
}

void SessionSectionModel::onRowsInserted(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    const int count = last - first + 1;
    // Every listed row at or after first moves down by count before the new rows are placed. The
    // upper bound INT_MAX - count keeps the addition from overflowing. For example, main [0, 2, 5]
    // with rows 2..3 inserted becomes [0, 4, 7], then rows 2 and 3 go where placeOf puts them.
    shift(m_main, first, INT_MAX - count, count);
    shift(m_folded, first, INT_MAX - count, count);
    for (int row = first; row <= last; ++row)
        insertEntry(row);
    scheduleFoldedCheck();
}

void SessionSectionModel::onRowsRemoved(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    // Each removed source row that is listed loses its entry and proxy row first, then the rows
    // after last close the gap. For example, main [0, 3, 6] with rows 2..3 removed drops 3 to give
    // [0, 6], then shifts to [0, 4].
    for (int row = last; row >= first; --row) {
        if (const Entry entry = entryOf(row); entry.place != Place::None)
            removeEntry(entry.place, entry.at);
    }
    const int count = last - first + 1;
    shift(m_main, last + 1, INT_MAX, -count);
    shift(m_folded, last + 1, INT_MAX, -count);
    scheduleFoldedCheck();
}

SessionSectionModel::Entry SessionSectionModel::entryOf(int sourceRow) const {
    if (const int i = indexIn(m_main, sourceRow); i >= 0) return {Place::Main, i};
    if (const int j = indexIn(m_folded, sourceRow); j >= 0) return {Place::Folded, j};
    return {};
}

void SessionSectionModel::onRowsMoved(const QModelIndex& parent, int start, int end,
                                      const QModelIndex& dest, int destRow) {
    if (parent.isValid() || dest.isValid()) return;
    // Only single-row moves are patched in place; a block move rebuilds under a full reset.
    if (start != end) {
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }
    const int from = start;
    // Qt's destRow counts in the numbering before the move. Moving row 2 to destRow 5 lands it at
    // row 4, while moving row 5 to destRow 1 lands it at row 1.
    const int to = destRow > from ? destRow - 1 : destRow;
    const auto [place, at] = entryOf(from);
    // Every row between the two places moves by one; the moved row takes
    // its new number. Both lists stay ascending apart from the moved entry.
    if (from > to) {
        shift(m_main, to, from - 1, +1);
        shift(m_folded, to, from - 1, +1);
    } else {
        shift(m_main, from + 1, to, -1);
        shift(m_folded, from + 1, to, -1);
    }
    // An unlisted row only renumbers its neighbours. Its place depends on its content, not its
    // position, so it stays unlisted.
    if (place == Place::None) {
        scheduleFoldedCheck();
        return;
    }
    QList<int>& list = listOf(place);
    list[at] = to;
    // Where the entry belongs among the others, counted without it.
    int target = at;
    // Walks the moved entry's index to where its new number fits. For example, main [1, 2, 5, 7]
    // with source row 7 moved to destRow 1: the shift gives [2, 3, 6, 7], the entry becomes 1, and
    // target walks from 3 down to 0, so the list becomes [1, 2, 3, 6].
    while (target > 0 && list[target - 1] > to)
        --target;
    while (target + 1 < list.size() && list[target + 1] < to)
        ++target;
    if (target != at) {
        const int fromRow = proxyRowOf(place, at);
        if (fromRow >= 0) {
            const int toRow = proxyRowOf(place, target);
            // As with destRow, the destination counts before the removal, hence toRow + 1 when
            // moving down. A collapsed folded chat has no row, so its list is reordered without
            // signals.
            beginMoveRows({}, fromRow, fromRow, {}, toRow > fromRow ? toRow + 1 : toRow);
            list.move(at, target);
            endMoveRows();
        } else {
            list.move(at, target);
        }
    }
    scheduleFoldedCheck();
}

void SessionSectionModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid()) return;
    // An empty roles list means anything may have changed. Only then, or when the name, preview or
    // display text changed, can a search match come or go.
    const bool matchRoles = roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                            roles.contains(SessionListModel::NameRole) ||
                            roles.contains(SessionListModel::PreviewRole);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const auto [now, at] = entryOf(row);
        if (searching() && matchRoles) {
            const Place next = placeOf(row);
            // A row that starts or stops matching is removed and placed again by insertEntry,
            // which leaves it out if it no longer matches. Such rows send insert or remove signals
            // instead of a dataChanged.
            if (next != now) {
                if (now != Place::None) removeEntry(now, at);
                insertEntry(row);
                continue;
            }
        }
        if (now == Place::None) continue;
        // Signals go one row at a time because a source range need not map to adjacent rows here.
        // A chat hidden in a collapsed group is skipped.
        const int proxy = proxyRowOf(now, at);
        if (proxy < 0) continue;
        const QModelIndex changed = index(proxy);
        emit dataChanged(changed, changed, roles);
    }
    scheduleFoldedCheck();
}

} // namespace kivo
