/*
 * Fetches the STUN/TURN servers for a call, turning any failure into an empty list.
 */
#include "network/api/api_calls.h"

#include "network/api/api_helpers.h"
#include "network/api_client.h"

namespace kivo::APIService {

QCoro::Task<QJsonArray> iceServers() {
    // The try covers both the request and the normalising step, so an exception from either still
    // ends in an array.
    try {
        QCoro::Task<AnyJSON> request = APIClient::shared().get<AnyJSON>(
            QStringLiteral("/im/turnserver"), APIParams{}, PathSuffix::none);
        const AnyJSON data = co_await std::move(request);
        co_return api::normalizeICEServers(data);
    } catch (...) {
        // Not shown: the caller logs the empty count.
        co_return QJsonArray();
    }
}

} // namespace kivo::APIService
