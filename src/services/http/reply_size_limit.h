#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

class QNetworkReply;

namespace kivo {

// What a bounded reply brought: the body as it arrived, and whether the
// reply passed its bound (then it was aborted and the body is incomplete).
struct LimitedBody {
    QByteArray bytes;
    bool exceeded = false;
};

// Takes the reply's body as it arrives, never letting the reply hold more
// than a small buffer unread, and aborts the reply once its announced or
// received size passes maxBytes. Read the result after the reply has
// finished; the reply itself is left empty.
std::shared_ptr<const LimitedBody> limitReplySize(QNetworkReply* reply, qint64 maxBytes);

} // namespace kivo
