#include "services/http/reply_size_limit.h"

#include <QNetworkReply>

namespace kivo {

std::shared_ptr<const bool> limitReplySize(QNetworkReply* reply, qint64 maxBytes) {
    auto exceeded = std::make_shared<bool>(false);
    const auto check = [reply, maxBytes, exceeded](qint64 received, qint64 total) {
        if (*exceeded || (received <= maxBytes && total <= maxBytes)) return;
        *exceeded = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, check);
    return exceeded;
}

} // namespace kivo
