#include "services/store/lists/session_list_model.h"

#include "models/chat/chat_time_format.h"

#include <algorithm>
#include <numeric>

namespace kivo {

SessionRow SessionRow::make(ChatSession session) {
    SessionRow row;
    row.displayName = session.displayName();
    row.preview = session.previewText();
    if (const auto date = ChatTimeFormat::parseDate(session.sendtime))
        row.orderKey = date->toMSecsSinceEpoch();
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

int SessionListModel::rowOf(qint64 chatId) const {
    const auto slot = m_slotOfId.constFind(chatId);
    if (slot == m_slotOfId.cend()) return -1;
    if (!m_sharedIds.isEmpty()) {
        if (const auto shared = m_sharedIds.constFind(chatId); shared != m_sharedIds.cend()) {
            int upper = count();
            for (const int s : *shared)
                upper = std::min(upper, m_rowOfSlot[size_t(s)]);
            return upper;
        }
    }
    return m_rowOfSlot[size_t(*slot)];
}

std::optional<ChatSession> SessionListModel::find(qint64 chatId) const {
    const int row = rowOf(chatId);
    if (row < 0) return std::nullopt;
    return rowAt(row).session;
}

QList<ChatSession> SessionListModel::sessions() const {
    QList<ChatSession> out;
    out.reserve(count());
    for (const int slot : m_order)
        out.append(m_slots[size_t(slot)].session);
    return out;
}

void SessionListModel::replaceAll(QList<SessionRow> rows) {
    beginResetModel();
    m_slots.clear();
    m_slots.reserve(size_t(rows.size()));
    for (SessionRow& row : rows)
        m_slots.push_back(std::move(row));
    m_order.resize(m_slots.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_rowOfSlot = m_order;
    rebuildIndex();
    endResetModel();
}

void SessionListModel::clear() {
    if (isEmpty()) return;
    replaceAll({});
}

void SessionListModel::update(const ChatSession& session) {
    const int row = rowOf(session.id);
    if (row < 0) return;
    SessionRow next = SessionRow::make(session);
    SessionRow& current = m_slots[size_t(m_order[size_t(row)])];
    const QList<int> roles = changedRoles(current, next);
    current = std::move(next);
    if (roles.isEmpty()) return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

void SessionListModel::moveRow(int from, int to) {
    const int n = count();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
    // beginMoveRows names the destination as the row the moved one is put in
    // front of, counted before the move.
    const int destination = to > from ? to + 1 : to;
    beginMoveRows({}, from, from, {}, destination);
    const auto b = m_order.begin();
    if (from < to)
        std::rotate(b + from, b + from + 1, b + to + 1);
    else
        std::rotate(b + to, b + from, b + from + 1);
    // Before endMoveRows, so that whoever hears of the move finds rows by id
    // where they now are.
    renumber(std::min(from, to), std::max(from, to));
    endMoveRows();
}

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

void SessionListModel::renumber(int first, int last) {
    for (int row = first; row <= last; ++row)
        m_rowOfSlot[size_t(m_order[size_t(row)])] = row;
}

void SessionListModel::rebuildIndex() {
    m_slotOfId.clear();
    m_sharedIds.clear();
    m_slotOfId.reserve(qsizetype(m_slots.size()));
    for (int slot = 0; slot < int(m_slots.size()); ++slot) {
        const qint64 id = m_slots[size_t(slot)].session.id;
        const auto known = m_slotOfId.constFind(id);
        if (known == m_slotOfId.cend()) {
            m_slotOfId.insert(id, slot);
            continue;
        }
        QList<int>& shared = m_sharedIds[id];
        if (shared.isEmpty()) shared.append(*known);
        shared.append(slot);
    }
}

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
    if (first == n) return;
    int last = n - 1;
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

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRowOf(n);
    std::vector<int> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        newRowOf[order.at(i)] = i;
        sorted[size_t(i)] = m_order[size_t(order.at(i))];
    }
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& at : persistent)
        moved.append(index(newRowOf.at(at.row()), at.column()));
    changePersistentIndexList(persistent, moved);
    m_order = std::move(sorted);
    renumber(0, n - 1);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kivo
