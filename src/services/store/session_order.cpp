/*
 * Implements the chat list's order. uniqueSorted keeps the first row of each id, then stable-sorts
 * the survivors with before.
 */
#include "services/store/session_order.h"

#include <QSet>

#include <algorithm>

namespace kivo::SessionOrder {

bool before(const ChatSession& a, const ChatSession& b) {
    const bool pinnedA = a.topflag == 1;
    const bool pinnedB = b.topflag == 1;
    if (pinnedA != pinnedB) return pinnedA;
    // Times sort in descending order. Two missing times compare equal, so neither row goes before
    // the other.
    return a.sendtime.value_or(QString()) > b.sendtime.value_or(QString());
}

QList<ChatSession> uniqueSorted(QList<ChatSession> rows) {
    QList<ChatSession> unique;
    unique.reserve(rows.size());
    QSet<qint64> seen;
    seen.reserve(rows.size());
    for (ChatSession& row : rows) {
        if (seen.contains(row.id)) continue;
        seen.insert(row.id);
        unique.append(std::move(row));
    }
    std::stable_sort(unique.begin(), unique.end(), before);
    return unique;
}

} // namespace kivo::SessionOrder
