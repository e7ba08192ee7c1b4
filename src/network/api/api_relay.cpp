/*
 * Calls the group relay endpoints. Create and join POST JSON to the zorq-suffixed path and care
 * only about success. Detail GETs through the suffix fallback and builds its record from the
 * answer object.
 */
#include "network/api/api_relay.h"

#include "json/json_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"

namespace kivo::APIService {

QCoro::Task<> createGroupRelay(qint64 groupid, QString title, QString example) {
    const APIParams body{{QStringLiteral("groupid"), groupid},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("example"), example}};
    co_await APIClient::shared().postJSON<EmptyData>(QStringLiteral("/chat/groupRelay/create"),
                                                     body, PathSuffix::zorq);
}

QCoro::Task<> joinGroupRelay(QString relayid, QString content) {
    const APIParams body{{QStringLiteral("relayid"), relayid},
                         {QStringLiteral("content"), content}};
    co_await APIClient::shared().postJSON<EmptyData>(QStringLiteral("/chat/groupRelay/join"), body,
                                                     PathSuffix::zorq);
}

QCoro::Task<GroupRelayDetail> groupRelayDetail(QString relayid) {
    const APIParams query{{QStringLiteral("relayid"), relayid}};
    const auto attempt = [query](PathSuffix suffix) {
        return APIClient::shared().getDictionary(QStringLiteral("/chat/groupRelay/detail"), query,
                                                 suffix);
    };
    const QJsonObject answer = co_await api::suffixFallback(attempt);
    // The relayid that was asked for also goes to GroupRelayDetail::from, alongside the answer
    // object.
    co_return GroupRelayDetail::from(api::answerObject(answer), relayid);
}

} // namespace kivo::APIService
