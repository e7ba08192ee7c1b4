/*
 * Builds the phone-confirmed payment requests and reads their answers. Create, status and cancel
 * each POST JSON through api::suffixFallback, which is handed a lambda that takes the path suffix.
 * Both the id reader and the status reader look inside the "data" object when there is one, and at
 * the top level otherwise.
 */
#include "network/api/api_payment.h"

#include "json/json_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <utility>

namespace kivo::APIService {

namespace {

const QString kCreatePath = QStringLiteral("/pcPay/create");
const QString kCreateFailed = QStringLiteral("创建支付确认失败");

// Amounts, counts and ids go as decimal text, and both enums go as their int values. "toUid" is
// added only when it is set; the remark and display fields always go, even when empty.
APIParams createForm(const PayCreateRequest& request) {
    APIParams form{
        {QStringLiteral("payType"), QString::number(int(request.payType))},
        {QStringLiteral("chatlinkid"), QString::number(request.chatlinkid)},
        {QStringLiteral("amount"), QString::number(request.amountFen)},
        {QStringLiteral("singleAmount"), QString::number(request.singleAmountFen)},
        {QStringLiteral("packetCount"), QString::number(request.packetCount)},
        {QStringLiteral("packetType"), QString::number(int(request.packetType))},
        {QStringLiteral("remark"), request.remark},
        {QStringLiteral("displayTitle"), request.displayTitle},
        {QStringLiteral("displayTarget"), request.displayTarget},
    };
    if (request.toUid) form.insert(QStringLiteral("toUid"), QString::number(*request.toUid));
    return form;
}

} // namespace

std::optional<qint64> pendingIdOf(const QJsonObject& answer) {
    const QJsonValue data = answer.value(QLatin1StringView("data"));
    // When "data" is an object, its pendingId is tried first, and a top-level pendingId is a
    // second chance. Without a data object, the same top-level lookup simply runs twice.
    const QJsonObject source = data.isObject() ? data.toObject() : answer;
    if (auto id = int64(source.value(QLatin1StringView("pendingId")))) return id;
    return int64(answer.value(QLatin1StringView("pendingId")));
}

QCoro::Task<qint64> pcPayCreate(PayCreateRequest request) {
    const APIParams form = createForm(request);
    // The form is copied into the lambda, so each suffix attempt posts the same fields.
    auto sending = api::suffixFallback([form](PathSuffix suffix) {
        return APIClient::shared().postJSONDictionary(kCreatePath, form, suffix);
    });
    const QJsonObject answer = co_await std::move(sending);
    const std::optional<qint64> id = pendingIdOf(answer);
    if (!id) throw APIError::server(kCreateFailed);
    co_return *id;
}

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
    // The status is -1 when it is absent or unreadable; failMsg prefers "failMsg" over "msg".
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
