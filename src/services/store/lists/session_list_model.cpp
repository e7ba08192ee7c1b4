/*
 * Keeps the chat list as slots of shared, immutable SessionRow records, a display order of slot
 * numbers, its inverse rowOfSlot and a chat-id index, all held in one Contents value. prepare
 * builds a Contents from scratch and replaceContents swaps it in under a model reset. After that,
 * update swaps one slot's pointer and emits dataChanged for the changed roles only. moveRow and
 * stableSort rewrite the order and renumber the affected rows, leaving slots and slotOfId
 * untouched. A lookup goes from slotOfId to rowOfSlot, and consults sharedIds only for ids held by
 * more than one row.
 */
#include "services/store/lists/session_list_model.h"

#include "models/chat/chat_time_format.h"

#include <QThreadPool>

#include <algorithm>
#include <numeric>
#include <utility>

namespace kivo {

// The name, preview and order key are computed once, so paints read plain strings. A sendtime that
// ChatTimeFormat cannot parse, or none at all, leaves orderKey at 0.
SessionRow SessionRow::make(ChatSession session) {
    SessionRow row;
    row.displayName = session.displayName();
    row.preview = session.previewText();
    if (const auto date = ChatTimeFormat::parseDate(session.sendtime))
        row.orderKey = date->toMSecsSinceEpoch();
    // The session is moved last because the lines above still read from it.
    row.session = std::move(session);
    return row;
}

SessionListModel::SessionListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const SessionRow& row = rowAt(index.row());
    const ChatSession& s = row.session;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.displayName;
    case Qt::AccessibleTextRole:
        // The preview is added on a second line only when there is one, so an empty preview leaves
        // no trailing newline.
        return row.preview.isEmpty() ? row.displayName : row.displayName + u'\n' + row.preview;
    case IdRole:
        return s.id;
    case AvatarRole:
        return s.avatar.value_or(QString());
    case PreviewRole:
        return row.preview;
    case SendTimeRole:
        return s.sendtime.value_or(QString());
    case OrderKeyRole:
        return row.orderKey;
    case UnreadRole:
        return s.notreadcount.value_or(0);
    case PinnedRole:
        // Pinned and muted count only a flag of exactly 1; any other value reads false.
        return s.topflag == 1;
    case MutedRole:
        return s.msgfreeflag == 1;
    case GroupRole:
        return s.isGroup();
    case SessionRole:
        return QVariant::fromValue(s);
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {{IdRole, "chatId"},       {NameRole, "name"},         {AvatarRole, "avatar"},
            {PreviewRole, "preview"}, {SendTimeRole, "sendtime"}, {OrderKeyRole, "orderKey"},
            {UnreadRole, "unread"},   {PinnedRole, "pinned"},     {MutedRole, "muted"},
            {GroupRole, "group"},     {SessionRole, "session"}};
}

// The usual case is one hash probe plus an array read. For an id held by several rows, each of its
// slots is checked and the smallest row wins. Example: slots 3 and 7 shown at rows 40 and 12 give
// 12.
int SessionListModel::rowOf(qint64 chatId) const {
    const auto slot = m_list.slotOfId.constFind(chatId);
    if (slot == m_list.slotOfId.cend()) return -1;
    if (!m_list.sharedIds.isEmpty()) {
        if (const auto shared = m_list.sharedIds.constFind(chatId);
            shared != m_list.sharedIds.cend()) {
            int upper = count();
            for (const int s : *shared)
                upper = std::min(upper, m_list.rowOfSlot[size_t(s)]);
            return upper;
        }
    }
    return m_list.rowOfSlot[size_t(*slot)];
}

std::optional<ChatSession> SessionListModel::find(qint64 chatId) const {
    const int row = rowOf(chatId);
    if (row < 0) return std::nullopt;
    return rowAt(row).session;
}

QList<ChatSession> SessionListModel::sessions() const {
    QList<ChatSession> out;
    out.reserve(count());
    // Walks order rather than rows, so the result comes out in display order and not in slot
    // order.
    for (const int slot : m_list.order)
        out.append(m_list.rows[size_t(slot)]->session);
    return out;
}

SessionListModel::Rows SessionListModel::snapshot() const {
    Rows out;
    out.reserve(m_list.order.size());
    for (const int slot : m_list.order)
        out.push_back(m_list.rows[size_t(slot)]);
    return out;
}

// Starts from the identity order, with slot i shown at row i, so rowOfSlot is a plain copy of
// order. The first slot seen for an id goes into slotOfId. A second slot opens a sharedIds entry
// holding both slots, and later slots are appended to it. Example: ids 5, 9, 5 give slotOfId {5→0,
// 9→1} and sharedIds {5→[0,2]}.
SessionListModel::Contents SessionListModel::prepare(Rows rows) {
    Contents out;
    out.rows = std::move(rows);
    out.order.resize(out.rows.size());
    std::iota(out.order.begin(), out.order.end(), 0);
    out.rowOfSlot = out.order;
    out.slotOfId.reserve(qsizetype(out.rows.size()));
    for (int slot = 0; slot < int(out.rows.size()); ++slot) {
        const qint64 id = out.rows[size_t(slot)]->session.id;
        const auto known = out.slotOfId.constFind(id);
        if (known == out.slotOfId.cend()) {
            out.slotOfId.insert(id, slot);
            continue;
        }
        QList<int>& shared = out.sharedIds[id];
        if (shared.isEmpty()) shared.append(*known);
        shared.append(slot);
    }
    return out;
}

void SessionListModel::replaceContents(Contents contents) {
    beginResetModel();
    // The old contents are held outside m_list so they can be freed after the reset: on the
    // calling thread for up to 1000 rows, above that on the global pool, where the mutable lambda
    // assigns an empty Contents to drop its references.
    Contents dropped = std::exchange(m_list, std::move(contents));
    endResetModel();
    // Freeing a long list's texts and index takes a while; nothing else
    // holds them but snapshots, which keep their own references.
    if (dropped.rows.size() > 1000)
        QThreadPool::globalInstance()->start(
            [dropped = std::move(dropped)]() mutable { dropped = {}; });
}

void SessionListModel::replaceRows(Rows rows) {
    replaceContents(prepare(std::move(rows)));
}

// Wraps each row in its own shared pointer, moving the row's data in, then builds the index
// through prepare.
void SessionListModel::replaceAll(QList<SessionRow> rows) {
    Rows shared;
    shared.reserve(size_t(rows.size()));
    for (SessionRow& row : rows)
        shared.push_back(std::make_shared<const SessionRow>(std::move(row)));
    replaceRows(std::move(shared));
}

void SessionListModel::clear() {
    // Skips the reset when the list is already empty, so views see no signal.
    if (isEmpty()) return;
    replaceRows({});
}

// The slot's pointer is replaced whether or not any role changed; only the signal is skipped when
// changedRoles is empty. Snapshots taken earlier keep the old row through their own reference.
void SessionListModel::update(const ChatSession& session) {
    const int row = rowOf(session.id);
    if (row < 0) return;
    SessionRow next = SessionRow::make(session);
    // This is a reference to the slot's pointer, so the assignment below replaces the row in place
    // while order, rowOfSlot and slotOfId stay as they are.
    RowPtr& current = m_list.rows[size_t(m_list.order[size_t(row)])];
    const QList<int> roles = changedRoles(*current, next);
    current = std::make_shared<const SessionRow>(std::move(next));
    if (roles.isEmpty()) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

void SessionListModel::moveRow(int from, int to) {
    const int n = count();
    // Out-of-range or same-place moves return without emitting any signal.
    if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
    // beginMoveRows names the destination as the row the moved one is put in
    // front of, counted before the move.
    const int destination = to > from ? to + 1 : to;
    // Example: moving row 2 to row 5 passes 6, and moving row 5 to row 2 passes 2.
    beginMoveRows({}, from, from, {}, destination);
    const auto b = m_list.order.begin();
    // Each rotation shifts only the slot numbers between the two rows, by one place. Rows outside
    // from..to keep their numbers and need no renumbering.
    if (from < to)
        std::rotate(b + from, b + from + 1, b + to + 1);
    else
        std::rotate(b + to, b + from, b + from + 1);
    // Before endMoveRows, so that whoever hears of the move finds rows by id
    // where they now are.
    renumber(std::min(from, to), std::max(from, to));
    endMoveRows();
}

// Compares what each role paints rather than raw fields. Unread treats a missing count as 0, and
// pinned and muted compare only whether the flag equals 1, so a flag going from 0 to 2 announces
// nothing. AccessibleTextRole follows a change of name or preview, which it is built from.
// SessionRole follows any difference in the record.
QList<int> SessionListModel::changedRoles(const SessionRow& before, const SessionRow& after) {
    const ChatSession& a = before.session;
    const ChatSession& b = after.session;
    QList<int> roles;
    if (before.displayName != after.displayName) roles << Qt::DisplayRole << NameRole;
    if (a.avatar != b.avatar) roles << AvatarRole;
    if (before.preview != after.preview) roles << PreviewRole;
    if (a.sendtime != b.sendtime) roles << SendTimeRole;
    if (before.orderKey != after.orderKey) roles << OrderKeyRole;
    if (a.notreadcount.value_or(0) != b.notreadcount.value_or(0)) roles << UnreadRole;
    if ((a.topflag == 1) != (b.topflag == 1)) roles << PinnedRole;
    if ((a.msgfreeflag == 1) != (b.msgfreeflag == 1)) roles << MutedRole;
    if (a.isGroup() != b.isGroup()) roles << GroupRole;
    if (!roles.isEmpty() && (roles.contains(NameRole) || roles.contains(PreviewRole)))
        roles << Qt::AccessibleTextRole;
    if (!(a == b)) roles << SessionRole;
    return roles;
}

// Must run after every change to order for the rows whose slot changed; otherwise rowOf returns
// stale rows.
void SessionListModel::renumber(int first, int last) {
    for (int row = first; row <= last; ++row)
        m_list.rowOfSlot[size_t(m_list.order[size_t(row)])] = row;
}

// Sorts a permutation of row numbers instead of the rows, then trims the unchanged prefix and
// suffix to find the span that moved. Example: a new order of 0,2,3,1,4 trims to rows 1..3. It
// matches the downward pattern, so it becomes moveRow(1, 3).
void SessionListModel::stableSort(
    const std::function<bool(const ChatSession&, const ChatSession&)>& before) {
    const int n = count();
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return before(at(a), at(b)); });
    int first = 0;
    while (first < n && order.at(first) == first)
        ++first;
    // If the rows are already in order, no signal is sent.
    if (first == n) return;
    int last = n - 1;
    // This loop cannot pass first, because order.at(first) differs from first.
    while (order.at(last) == last)
        --last;

    // The usual case, one row pinned or unpinned: a single move.
    bool downwards = order.at(last) == first;
    for (int i = first; downwards && i < last; ++i)
        downwards = order.at(i) == i + 1;
    if (downwards) return moveRow(first, last);
    bool upwards = order.at(first) == last;
    for (int i = first + 1; upwards && i <= last; ++i)
        upwards = order.at(i) == i - 1;
    if (upwards) return moveRow(last, first);

    // Any other reordering is a layout change. Persistent indexes are moved to each row's new
    // place before order is replaced, then every row is renumbered.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRowOf(n);
    std::vector<int> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // newRowOf maps each old row to its new row, and sorted maps each new row to the slot it
        // shows.
        newRowOf[order.at(i)] = i;
        sorted[size_t(i)] = m_list.order[size_t(order.at(i))];
    }
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& at : persistent)
        moved.append(index(newRowOf.at(at.row()), at.column()));
    changePersistentIndexList(persistent, moved);
    m_list.order = std::move(sorted);
    renumber(0, n - 1);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kivo
