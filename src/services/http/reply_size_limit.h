#pragma once

#include <QtGlobal>

#include <memory>

class QNetworkReply;

namespace kivo {

// Bounds what one reply may bring: once its announced or received size
// passes maxBytes the reply is aborted, and the flag that comes back turns
// true. Read it after the reply has finished: an aborted reply's body is
// incomplete and must be thrown away.
std::shared_ptr<const bool> limitReplySize(QNetworkReply* reply, qint64 maxBytes);

} // namespace kivo
