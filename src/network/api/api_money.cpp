#include "network/api/api_money.h"

#include "json/json_readers.h"
#include "network/api/api_helpers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace kivo::APIService {

namespace {

const QString kGrabPath = QStringLiteral("/redPacket/grabRedpacket");
const QString kStatusPath = QStringLiteral("/redPacket/redStatus");
const QString kInfoPath = QStringLiteral("/redPacket/redInfo");
const QString kTransferPath = QStringLiteral("/trans/reciever");
// Up to this many claims the detail is read where it arrives.
constexpr qsizetype kClaimsReadInPlace = 200;

// The raw answer (never judged by its "ok"), suffixed path first.
QCoro::Task<QJsonObject> rawGet(const QString& path, const APIParams& query) {
    return api::suffixFallback([path, query](PathSuffix suffix) {
        return APIClient::shared().getDictionary(path, query, suffix);
    });
}

// "ok" as a verdict: false or 0 is a refusal; anything else is none.
bool refused(const QJsonObject& answer) {
    const QJsonValue ok = field(answer, "ok");
    return ok.isBool() ? !ok.toBool() : (ok.isDouble() && ok.toDouble() == 0);
}

} // namespace

QCoro::Task<qint64> grabRedPacket(QString serialnumber, qint64 chatlinkid) {
    const APIParams query{{QStringLiteral("serialnumber"), serialnumber},
                          {QStringLiteral("chatlinkid"), chatlinkid}};
    const QJsonObject answer = co_await rawGet(kGrabPath, query);
    // A refused grab won nothing: say why instead of reporting an amount of 0.
    if (refused(answer))
        throw APIError::server(
            stringFlex(field(answer, "msg")).value_or(QStringLiteral("请求失败")));
    const QJsonObject data = api::answerObject(answer);
    if (auto amount = pick(data, {"amount", "grabamount"}, int64)) co_return *amount;
    const QJsonValue text =
        stringFlex(field(data, "amount")) ? field(data, "amount") : field(data, "grabamount");
    co_return decimalText(text).value_or(0);
}

QCoro::Task<RedPacketStatusInfo> redPacketStatus(QString serialnumber) {
    const APIParams query{{QStringLiteral("serialnumber"), serialnumber}};
    co_return RedPacketStatusInfo::from(api::answerObject(co_await rawGet(kStatusPath, query)));
}

QCoro::Task<RedPacketDetailInfo> redPacketInfo(QString serialnumber) {
    const APIParams query{{QStringLiteral("serialnumber"), serialnumber}};
    const QJsonObject data = api::answerObject(co_await rawGet(kInfoPath, query));
    // A packet with many claims is read into records on the thread pool.
    qsizetype claims = 0;
    for (const char* key : {"grablist", "grabList"})
        claims = std::max(claims, data.value(QLatin1StringView(key)).toArray().size());
    if (claims < kClaimsReadInPlace) co_return RedPacketDetailInfo::from(data, serialnumber);
    QFuture<RedPacketDetailInfo> reading = QtConcurrent::run(
        [data, serialnumber] { return RedPacketDetailInfo::from(data, serialnumber); });
    co_return co_await reading;
}

QCoro::Task<> receiveTransfer(qint64 id, qint64 chatlinkid) {
    const APIParams body{{QStringLiteral("id"), id}, {QStringLiteral("chatlinkid"), chatlinkid}};
    co_await APIClient::shared().postJSON<EmptyData>(kTransferPath, body, PathSuffix::zorq);
}

} // namespace kivo::APIService
