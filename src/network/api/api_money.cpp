#include "network/api/api_money.h"

#include "models/json/json_readers.h"
#include "network/api/api_helpers.h"
#include "network/api/api_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <QJsonArray>

#include <algorithm>

namespace kivo::APIService {

namespace {

const QString kGrabPath = QStringLiteral("/redPacket/grabRedpacket");
const QString kStatusPath = QStringLiteral("/redPacket/redStatus");
const QString kInfoPath = QStringLiteral("/redPacket/redInfo");
const QString kTransferPath = QStringLiteral("/trans/reciever");

// The raw answer (never judged by its "ok"), suffixed path first.
QCoro::Task<QJsonObject> rawGet(const QString& path, const APIParams& query) {
    return api::suffixFallback([path, query](PathSuffix suffix) {
        return APIClient::shared().getDictionary(path, query, suffix);
    });
}

QString trimmedText(const QJsonValue& value, const QString& fallback) {
    const QString text = stringFlex(value).value_or(QString()).trimmed();
    return text.isEmpty() ? fallback : text;
}

// Marks the single largest claim of a used-up lucky packet; a tie marks none.
void markBestLuck(QList<RedPacketGrabItem>& grabs, const QJsonObject& packet) {
    if (grabs.isEmpty()) return;
    if (int64(field(packet, "mode")) != 2) return;
    if (stringFlex(field(packet, "status")).value_or(QString()).toUpper() != u"SUCCESS") return;
    const auto best =
        std::max_element(grabs.cbegin(), grabs.cend(),
                         [](const auto& a, const auto& b) { return a.amountFen < b.amountFen; });
    const qint64 top = best->amountFen;
    if (top < 1) return;
    const auto holders = std::count_if(grabs.cbegin(), grabs.cend(),
                                       [top](const auto& grab) { return grab.amountFen == top; });
    if (holders != 1) return;
    for (RedPacketGrabItem& grab : grabs)
        grab.isBestLuck = grab.amountFen == top;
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
    co_return api::decimalText(text).value_or(0);
}

QCoro::Task<RedPacketStatusInfo> redPacketStatus(QString serialnumber) {
    const APIParams query{{QStringLiteral("serialnumber"), serialnumber}};
    const QJsonObject data = api::answerObject(co_await rawGet(kStatusPath, query));
    RedPacketStatusInfo status;
    status.grabAmountFen = pick(data, {"grabamount", "grabAmount"}, int64);
    if (!status.grabAmountFen) status.grabAmountFen = api::decimalText(field(data, "grabamount"));
    status.openFlag = pick(data, {"openflag", "openFlag"}, int64).value_or(1);
    status.grabStatus = pick(data, {"grabstatus", "grabStatus"}, stringFlex)
                            .value_or(QStringLiteral("INIT"))
                            .toUpper();
    status.redStatus = pick(data, {"redstatus", "redStatus"}, stringFlex)
                           .value_or(QStringLiteral("SEND"))
                           .toUpper();
    co_return status;
}

QCoro::Task<RedPacketDetailInfo> redPacketInfo(QString serialnumber) {
    const APIParams query{{QStringLiteral("serialnumber"), serialnumber}};
    const QJsonObject data = api::answerObject(co_await rawGet(kInfoPath, query));
    const QJsonObject packet =
        field(data, "info").isObject() ? field(data, "info").toObject() : data;

    RedPacketDetailInfo info;
    // The claims hang on the data object, beside "info".
    const QList<QJsonObject> rows =
        pick(data, {"grablist", "grabList"}, api::objectList).value_or(QList<QJsonObject>());
    for (qsizetype i = 0; i < rows.size(); ++i)
        info.grabList.append(api::grabRow(rows[i], i));
    markBestLuck(info.grabList, packet);

    info.serialnumber = stringFlex(field(packet, "serialnumber")).value_or(serialnumber);
    info.senderUid = int64(field(packet, "uid"));
    info.senderNick = trimmedText(field(packet, "nick"), QStringLiteral("好友"));
    info.senderAvatar = stringFlex(field(packet, "avatar"));
    info.remark = trimmedText(field(packet, "remark"), QStringLiteral("恭喜发财，大吉大利"));
    info.mode = int64(field(packet, "mode")).value_or(1);
    info.chatmode = pick(packet, {"chatmode", "chatMode"}, int64).value_or(2);
    info.status = stringFlex(field(packet, "status")).value_or(QStringLiteral("SEND")).toUpper();
    info.amountFen = int64(field(packet, "amount")).value_or(0);
    info.packetCount = pick(packet, {"packetcount", "packetCount"}, int64).value_or(1);
    info.receivedAmountFen = pick(packet, {"receivedamount", "receivedAmount"}, int64).value_or(0);
    info.receivedCount =
        pick(packet, {"receivedcount", "receivedCount"}, int64).value_or(info.grabList.size());
    info.createTime =
        pick(packet, {"bizcreattime", "bizCreateTime"}, stringFlex).value_or(QString());
    info.completeTime =
        pick(packet, {"bizcompletetime", "bizCompleteTime"}, stringFlex).value_or(QString());
    co_return info;
}

QCoro::Task<> receiveTransfer(qint64 id, qint64 chatlinkid) {
    const APIParams body{{QStringLiteral("id"), id}, {QStringLiteral("chatlinkid"), chatlinkid}};
    co_await APIClient::shared().postJSON<EmptyData>(kTransferPath, body, PathSuffix::zorq);
}

} // namespace kivo::APIService
