/*
 * Holds the open chat's rows beside a hash from server mid to position, a count of rows without a
 * mid and a flag for repeated mids. Changes to the row set are wrapped in the model's insert,
 * remove, reset or layout signals, then the hash is repaired through forgetMid, indexRow or
 * reindex so that it names the topmost row carrying each mid. A position is a row number plus
 * m_base, so prepending a page or removing the first row leaves existing entries as they are.
 * mergeByMid places a fetched page by mid; the local-key and unconfirmed lookups find rows still
 * awaiting the server.
 */
#include "services/store/lists/message_list_model.h"

#include "models/chat/chat_time_format.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace kivo {

namespace {

// Counts rows still awaiting a server mid, to keep m_unconfirmed in step when whole lists enter
// the model.
int unconfirmedIn(const QList<MessageRow>& rows) {
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [](const MessageRow& row) { return !row.message.mid; }));
}

} // namespace

MessageRow MessageRow::make(ChatMessage message, const std::optional<QString>& currentNick) {
    MessageRow row;
    row.rowId = message.id();
    row.displayText = message.displayText(currentNick);
    row.senderId = message.uid.value_or(message.f.value_or(0));
    if (const auto date = ChatTimeFormat::parseDate(message.t))
        row.timeKey = date->toMSecsSinceEpoch();
    // Moved in last, because every derived field above is read from the message first.
    row.message = std::move(message);
    return row;
}

MessageListModel::MessageListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MessageRow& row = m_rows.at(index.row());
    const ChatMessage& m = row.message;
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return row.displayText;
    case Qt::AccessibleTextRole: {
        QString text = m.nick ? *m.nick + u'\n' + row.displayText : row.displayText;
        if (row.sendFailed) text += QStringLiteral("\n发送失败");
        return text;
    }
    case IdRole:
        return row.rowId;
    case MidRole:
        return m.mid ? QVariant(*m.mid) : QVariant();
    case SenderRole:
        return row.senderId;
    case NickRole:
        return m.nick.value_or(QString());
    case AvatarRole:
        return m.avatar.value_or(QString());
    case TimeRole:
        return m.t.value_or(QString());
    case TimeKeyRole:
        return row.timeKey;
    case KindRole:
        return m.ct ? QVariant(*m.ct) : QVariant();
    case PendingRole:
        return !m.mid.has_value();
    case MessageRole:
        return QVariant::fromValue(m);
    case SendFailedRole:
        return row.sendFailed;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {{IdRole, "rowId"},        {MidRole, "mid"},         {SenderRole, "sender"},
            {NickRole, "nick"},       {AvatarRole, "avatar"},   {TextRole, "text"},
            {TimeRole, "time"},       {TimeKeyRole, "timeKey"}, {KindRole, "kind"},
            {PendingRole, "pending"}, {MessageRole, "message"}, {SendFailedRole, "sendFailed"}};
}

QList<ChatMessage> MessageListModel::messages() const {
    QList<ChatMessage> out;
    out.reserve(m_rows.size());
    for (const MessageRow& row : m_rows)
        out.append(row.message);
    return out;
}

// E.g. rows with mids 10 and 11 at base 0, then three rows prepended: the base becomes -3, mid 10
// keeps position 0 and maps back to row 0 - (-3) = 3.
int MessageListModel::rowOfMid(qint64 mid) const {
    const auto it = m_midIndex.constFind(mid);
    return it == m_midIndex.cend() ? -1 : int(*it - m_base);
}

void MessageListModel::replaceAll(QList<MessageRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // A reset renumbers from zero, so the base returns to 0 and the hash is rebuilt whole.
    m_base = 0;
    m_mayHaveDuplicateMids = false;
    m_unconfirmed = unconfirmedIn(m_rows);
    reindex(0);
    endResetModel();
}

void MessageListModel::clear() {
    if (m_rows.isEmpty()) return;
    replaceAll({});
}

void MessageListModel::append(MessageRow row) {
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    if (!row.message.mid) ++m_unconfirmed;
    m_rows.append(std::move(row));
    indexRow(at, false);
    endInsertRows();
}

void MessageListModel::appendRows(QList<MessageRow> rows) {
    insertRows(int(m_rows.size()), std::move(rows));
}

void MessageListModel::insertRows(int before, QList<MessageRow> rows) {
    if (rows.isEmpty()) return;
    before = std::clamp(before, 0, int(m_rows.size()));
    const int added = int(rows.size());
    beginInsertRows({}, before, before + added - 1);
    m_unconfirmed += unconfirmedIn(rows);
    if (before == m_rows.size()) {
        m_rows.append(std::move(rows));
        for (int i = before; i < m_rows.size(); ++i)
            indexRow(i, false);
    } else if (before == 0) {
        // The list keeps room in front, so an older page costs its own rows.
        for (int i = added - 1; i >= 0; --i)
            m_rows.prepend(std::move(rows[i]));
        // Lowering the base by the number of rows added keeps each existing row's position, so
        // only the new rows need entries.
        m_base -= added;
        // Bottom up, so that the upper copy of a repeated mid is the one
        // indexed.
        for (int i = added - 1; i >= 0; --i)
            indexRow(i, true);
    } else {
        QList<MessageRow> merged;
        merged.reserve(m_rows.size() + rows.size());
        merged.append(m_rows.mid(0, before));
        merged.append(std::move(rows));
        merged.append(m_rows.mid(before));
        m_rows = std::move(merged);
        // Rows from `before` down shifted, so their entries are rebuilt; rows above keep theirs.
        reindex(before);
    }
    endInsertRows();
}

void MessageListModel::removeAt(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    beginRemoveRows({}, row, row);
    // Dropped while the row still exists, since reindex's walk over moved rows cannot reach an
    // entry whose row is gone.
    forgetMid(row);
    if (!m_rows.at(row).message.mid) --m_unconfirmed;
    m_rows.removeAt(row);
    if (row == 0) {
        // Every row moved up by one and so did the base: no entry changes.
        ++m_base;
        // A lower copy of the removed mid may now need the entry, which only a full rebuild finds.
        if (m_mayHaveDuplicateMids) reindex(0);
    } else {
        reindex(row);
    }
    endRemoveRows();
}

int MessageListModel::removeMid(qint64 mid) {
    // The hash names the topmost copy, so every copy lies at or after row `first`.
    const int first = rowOfMid(mid);
    if (first < 0) return 0;
    QList<int> rows;
    for (int i = first; i < m_rows.size(); ++i)
        if (m_rows.at(i).message.mid == mid) rows.append(i);
    // From the bottom up, so that the earlier row numbers stay valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        beginRemoveRows({}, *it, *it);
        forgetMid(*it);
        m_rows.removeAt(*it);
        endRemoveRows();
    }
    // One rebuild after all removals; the unconfirmed count is untouched because every removed row
    // had this mid.
    reindex(first);
    return int(rows.size());
}

void MessageListModel::replaceMessageAt(int row, ChatMessage message,
                                        const std::optional<QString>& currentNick) {
    if (row < 0 || row >= m_rows.size()) return;
    MessageRow& target = m_rows[row];
    // The local key and failure flag belong to the row and are carried across the rebuild by make.
    const qint64 localKey = target.localKey;
    const bool failed = target.sendFailed;
    const std::optional<qint64> oldMid = target.message.mid;
    // E.g. a pending row receiving its mid lowers m_unconfirmed by one and raises it by none.
    m_unconfirmed -= target.message.mid ? 0 : 1;
    target = MessageRow::make(std::move(message), currentNick);
    m_unconfirmed += target.message.mid ? 0 : 1;
    target.localKey = localKey;
    target.sendFailed = failed;
    if (oldMid != target.message.mid) {
        // The old entry goes only if it named this row; reindex then indexes the new mid and lets
        // a lower copy of the old one take over.
        if (oldMid && rowOfMid(*oldMid) == row) m_midIndex.remove(*oldMid);
        reindex(row);
    }
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

void MessageListModel::mergeByMid(QList<MessageRow> page) {
    // E.g. five rows whose last two lack a mid give 3; new rows are placed above that run.
    int firstPending = int(m_rows.size());
    while (firstPending > 0 && !m_rows.at(firstPending - 1).message.mid)
        --firstPending;
    std::optional<qint64> lowest;
    std::optional<qint64> highest;
    for (int i = 0; i < firstPending; ++i) {
        const auto& mid = m_rows.at(i).message.mid;
        if (!mid) continue;
        if (!lowest || *mid < *lowest) lowest = *mid;
        if (!highest || *mid > *highest) highest = *mid;
    }

    QList<MessageRow> front;
    QList<MessageRow> back;
    QList<MessageRow> between;
    QSet<qint64> taken;
    for (MessageRow& row : page) {
        const auto& mid = row.message.mid;
        // Rows without a mid, and every row when no confirmed row is shown, go in front unchecked.
        if (!mid || !lowest) {
            front.append(std::move(row));
            continue;
        }
        if (containsMid(*mid) || taken.contains(*mid)) continue;
        taken.insert(*mid);
        if (*mid < *lowest)
            front.append(std::move(row));
        else if (*mid > *highest)
            back.append(std::move(row));
        else
            between.append(std::move(row));
    }
    if (between.isEmpty()) {
        // Only the ends grow: each end is one insertion, which keeps the
        // reading position of a view over an older page.
        insertRows(firstPending, std::move(back));
        // back was inserted first, at firstPending; inserting front first would have shifted that
        // row.
        insertRows(0, std::move(front));
        return;
    }

    // E.g. shown mids 10, 20, 30 and a page 5, 25, 40, 15 give 5, 10, 15, 20, 25, 30, 40.
    std::stable_sort(between.begin(), between.end(), [](const MessageRow& a, const MessageRow& b) {
        return *a.message.mid < *b.message.mid;
    });
    // The rows shown keep their order; each new row goes before the first
    // of them with a greater mid.
    const QModelIndexList persistent = persistentIndexList();
    // Persistent indexes are remapped through newRowOf, so views' indexes follow their rows across
    // the one layout change.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(size_t(m_rows.size()));
    QList<MessageRow> merged;
    merged.reserve(m_rows.size() + front.size() + between.size() + back.size());
    // Only front can hold rows without a mid; between and back rows all carry one.
    m_unconfirmed += unconfirmedIn(front);
    for (MessageRow& row : front)
        merged.append(std::move(row));
    qsizetype next = 0;
    for (int i = 0; i < firstPending; ++i) {
        // A shown row without a mid flushes nothing, so between rows go on to the next row with a
        // greater mid.
        const auto& mid = m_rows.at(i).message.mid;
        while (mid && next < between.size() && *between.at(next).message.mid < *mid)
            merged.append(std::move(between[next++]));
        newRowOf[size_t(i)] = int(merged.size());
        merged.append(std::move(m_rows[i]));
    }
    while (next < between.size())
        merged.append(std::move(between[next++]));
    for (MessageRow& row : back)
        merged.append(std::move(row));
    for (int i = firstPending; i < m_rows.size(); ++i) {
        newRowOf[size_t(i)] = int(merged.size());
        merged.append(std::move(m_rows[i]));
    }
    m_rows = std::move(merged);
    m_base = 0;
    reindex(0);
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent)
        moved.append(index(newRowOf[size_t(old.row())], old.column()));
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int MessageListModel::oldestUnconfirmed(
    const std::function<bool(const MessageRow&)>& matches) const {
    int found = -1;
    int seen = 0;
    // The walk stops once all m_unconfirmed mid-less rows are seen, so confirmed rows above the
    // topmost pending one are skipped; each match overwrites found, leaving the oldest.
    for (int i = int(m_rows.size()) - 1; i >= 0 && seen < m_unconfirmed; --i) {
        const MessageRow& row = m_rows.at(i);
        if (row.message.mid) continue;
        ++seen;
        if (matches(row)) found = i;
    }
    return found;
}

int MessageListModel::rowOfLocalKey(qint64 localKey) const {
    if (localKey == 0) return -1;
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (m_rows.at(i).localKey == localKey) return i;
    return -1;
}

void MessageListModel::markSendFailed(int row) {
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).sendFailed) return;
    m_rows[row].sendFailed = true;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {SendFailedRole, PendingRole, Qt::AccessibleTextRole});
}

void MessageListModel::forgetMid(int row) {
    const auto& mid = m_rows.at(row).message.mid;
    if (!mid) return;
    const auto it = m_midIndex.find(*mid);
    // Erased only when the entry names this row; removing a lower copy leaves the upper copy's
    // entry.
    if (it != m_midIndex.end() && *it == m_base + row) m_midIndex.erase(it);
}

void MessageListModel::indexRow(int row, bool upperWins) {
    const auto& mid = m_rows.at(row).message.mid;
    if (!mid) return;
    const auto it = m_midIndex.find(*mid);
    if (it == m_midIndex.end()) {
        m_midIndex.insert(*mid, m_base + row);
        return;
    }
    m_mayHaveDuplicateMids = true;
    // Any collision sets the flag; upperWins lets a prepended, higher copy take the entry.
    if (upperWins) *it = m_base + row;
}

void MessageListModel::reindex(int first) {
    // A rebuild from the top clears the flag too; indexRow sets it again on any repeat.
    if (first == 0) {
        m_midIndex.clear();
        m_mayHaveDuplicateMids = false;
    } else {
        // Drop the entries at or after `first`; the rows before it did not
        // move. Walking the hash costs the whole list; walking the moved rows
        // costs only them, which is what an append or an echo at the bottom
        // touches.
        const qint64 firstPosition = m_base + first;
        const qsizetype moved = m_rows.size() - first;
        // E.g. 10 moved rows against 100 entries walks the rows; 40 moved rows walks the hash.
        if (moved * 4 < m_midIndex.size()) {
            // Callers drop the entries of removed rows themselves.
            for (int i = first; i < m_rows.size(); ++i) {
                const auto& mid = m_rows.at(i).message.mid;
                if (!mid) continue;
                const auto it = m_midIndex.find(*mid);
                // A mid whose topmost copy sits above `first` keeps its entry.
                if (it != m_midIndex.end() && it.value() >= firstPosition) m_midIndex.erase(it);
            }
        } else {
            for (auto it = m_midIndex.begin(); it != m_midIndex.end();)
                it = it.value() >= firstPosition ? m_midIndex.erase(it) : std::next(it);
        }
    }
    // Without upperWins, an entry left from above stays, so the topmost copy keeps winning.
    for (int i = first; i < m_rows.size(); ++i)
        indexRow(i, false);
}

} // namespace kivo
