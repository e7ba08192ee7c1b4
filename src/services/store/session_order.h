#pragma once

#include "models/chat/chat_session.h"

#include <QList>

namespace kivo {

// The chat list's display order: pinned rows (topflag 1) first, then the
// later time text first, compared as text with a missing time as the empty
// text; a stable sort, so equal rows keep the server's order.
namespace SessionOrder {

// Whether `a` is shown before `b`.
bool before(const ChatSession& a, const ChatSession& b);

// Keeps the first row of every id, in the server's order, then sorts.
QList<ChatSession> uniqueSorted(QList<ChatSession> rows);

} // namespace SessionOrder

} // namespace kivo
