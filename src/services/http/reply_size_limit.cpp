#include "services/http/reply_size_limit.h"

#include "util/byte_append.h"

#include <QNetworkReply>

#include <algorithm>

namespace kivo {

namespace {

// How much a reply may hold unread. Without a bound the network thread keeps
// reading whatever the server sends while this thread is busy, and the body
// grows far past its cap before the next readyRead is handled.
constexpr qint64 kReadBufferBytes = 256 * 1024;

void drain(QNetworkReply* reply, LimitedBody& body, qint64 maxBytes) {
    while (!body.exceeded && reply->bytesAvailable() > 0) {
        const QByteArray chunk =
            reply->read(std::min<qint64>(reply->bytesAvailable(), kReadBufferBytes));
        if (body.bytes.size() + chunk.size() > maxBytes) {
            body.exceeded = true;
            body.bytes.clear();
            reply->abort();
            return;
        }
        appendGrowing(body.bytes, chunk);
    }
}

} // namespace

std::shared_ptr<const LimitedBody> limitReplySize(QNetworkReply* reply, qint64 maxBytes) {
    auto body = std::make_shared<LimitedBody>();
    reply->setReadBufferSize(kReadBufferBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (body->exceeded || !length.isValid() || length.toLongLong() <= maxBytes) return;
        body->exceeded = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, body, maxBytes] { drain(reply, *body, maxBytes); });
    // Whatever is left when the reply ends (connected before any waiter).
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, body, maxBytes] { drain(reply, *body, maxBytes); });
    return body;
}

} // namespace kivo
