#include "network/api/api_payment.h"

#include "models/json/json_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <utility>

namespace kivo::APIService {

QCoro::Task<PcPayStatus> pcPayStatus(qint64 pendingId) {
    const APIParams form{{QStringLiteral("pendingId"), pendingId}};
    auto request = api::suffixFallback([form](PathSuffix suffix) {
        return APIClient::shared().postJSONDictionary(QStringLiteral("/pcPay/status"), form,
                                                      suffix);
    });
    const QJsonObject answer = co_await std::move(request);
    const QJsonValue data = answer.value(QLatin1StringView("data"));
    const QJsonObject source = data.isObject() ? data.toObject() : answer;
    PcPayStatus result;
    result.status = int64(source.value(QLatin1StringView("status"))).value_or(-1);
    result.failMsg = pick(source, {"failMsg", "msg"}, stringFlex);
    co_return result;
}

QCoro::Task<> pcPayCancel(qint64 pendingId) {
    const APIParams form{{QStringLiteral("pendingId"), pendingId}};
    auto request = api::suffixFallback([form](PathSuffix suffix) {
        return APIClient::shared().postJSON<EmptyData>(QStringLiteral("/pcPay/cancel"), form,
                                                       suffix);
    });
    co_await std::move(request);
}

} // namespace kivo::APIService
