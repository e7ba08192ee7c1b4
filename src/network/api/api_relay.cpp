#include "network/api/api_relay.h"

#include "models/json/json_readers.h"
#include "network/api/api_helpers.h"
#include "network/api/api_readers.h"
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
    const QJsonObject data = api::answerObject(answer);

    GroupRelayDetail detail;
    detail.id = int64(field(data, "id")).value_or(int64(QJsonValue(relayid)).value_or(0));
    const QList<QJsonObject> rows =
        api::objectList(field(data, "items")).value_or(QList<QJsonObject>());
    for (qsizetype i = 0; i < rows.size(); ++i)
        detail.items.append(api::relayRow(rows[i], i));
    detail.title = jsonString(field(data, "title")).value_or(QStringLiteral("接龙"));
    detail.example = jsonString(field(data, "example")).value_or(QString());
    detail.status = int64(field(data, "status")).value_or(1);
    detail.joined = flag(field(data, "joined"));
    co_return detail;
}

} // namespace kivo::APIService
