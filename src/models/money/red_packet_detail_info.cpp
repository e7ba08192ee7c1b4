/*
 * Reads one red packet's detail answer into RedPacketDetailInfo and writes its one-line status.
 * from builds the claim list first and marks the best-luck claim from the packet's raw mode and
 * status. It then fills each packet field, with a fallback for every missing key. summaryText
 * picks its text from status, mode, chatmode and whether any claim exists. qHash folds in every
 * field, the claim list included.
 */
#include "models/money/red_packet_detail_info.h"

#include "json/json_readers.h"
#include "json/record_hash.h"
#include "util/text_util.h"

#include <algorithm>

namespace kivo {

using namespace Qt::StringLiterals;

namespace {

// A value that reads as no text, or as white space only, gives the fallback. Any other value is
// returned without its surrounding white space.
QString trimmedText(const QJsonValue& value, const QString& fallback) {
    const QString text = stringFlex(value).value_or(QString()).trimmed();
    return text.isEmpty() ? fallback : text;
}

// Marks the single largest claim of a used-up lucky packet; a tie marks none.
void markBestLuck(QList<RedPacketGrabItem>& grabs, const QJsonObject& packet) {
    // The guard is needed because max_element on an empty list returns the end, and that end is
    // dereferenced below.
    if (grabs.isEmpty()) return;
    // Only mode 2, a lucky draw, qualifies. A missing or unreadable mode compares unequal to 2 and
    // marks nothing.
    if (int64(packet.value("mode"_L1)) != 2) return;
    // The status is upper-cased first, so "success" or "Success" also counts as used up.
    if (stringFlex(packet.value("status"_L1)).value_or(QString()).toUpper() != u"SUCCESS") return;
    const auto best =
        std::max_element(grabs.cbegin(), grabs.cend(),
                         [](const auto& a, const auto& b) { return a.amountFen < b.amountFen; });
    const qint64 top = best->amountFen;
    // A top claim of 0 fen or less marks nothing, so a list whose claims are all zero gets no
    // mark.
    if (top < 1) return;
    const auto holders = std::count_if(grabs.cbegin(), grabs.cend(),
                                       [top](const auto& grab) { return grab.amountFen == top; });
    // Example: claims of 30, 50 and 50 fen have two holders of the top, so none is marked. Claims
    // of 30, 50 and 20 mark only the 50.
    if (holders != 1) return;
    // Sets the flag on the one top claim and writes false on every other claim.
    for (RedPacketGrabItem& grab : grabs)
        grab.isBestLuck = grab.amountFen == top;
}

} // namespace

RedPacketDetailInfo RedPacketDetailInfo::from(const QJsonObject& data,
                                              const QString& serialnumber) {
    const QJsonValue infoValue = data.value("info"_L1);
    // When "info" is missing or is not an object, the packet fields are read from the data object
    // itself.
    const QJsonObject packet = infoValue.isObject() ? infoValue.toObject() : data;

    RedPacketDetailInfo info;
    // The claims hang on the data object, beside "info".
    const QList<QJsonObject> rows =
        pick(data, {"grablist", "grabList"}, allObjects).value_or(QList<QJsonObject>());
    info.grabList.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        info.grabList.append(RedPacketGrabItem::from(rows[i], i));
    // Runs before any packet field is set, because it reads mode and status straight from the
    // packet JSON rather than from info.
    markBestLuck(info.grabList, packet);

    info.serialnumber = stringFlex(packet.value("serialnumber"_L1)).value_or(serialnumber);
    info.senderUid = int64(packet.value("uid"_L1));
    info.senderNick = trimmedText(packet.value("nick"_L1), u"好友"_s);
    info.senderAvatar = stringFlex(packet.value("avatar"_L1));
    info.remark = trimmedText(packet.value("remark"_L1), u"恭喜发财，大吉大利"_s);
    info.mode = int64(packet.value("mode"_L1)).value_or(1);
    // A missing chatmode reads as 2, a group chat.
    info.chatmode = pick(packet, {"chatmode", "chatMode"}, int64).value_or(2);
    info.status = stringFlex(packet.value("status"_L1)).value_or(u"SEND"_s).toUpper();
    info.amountFen = int64(packet.value("amount"_L1)).value_or(0);
    info.packetCount = pick(packet, {"packetcount", "packetCount"}, int64).value_or(1);
    info.receivedAmountFen = pick(packet, {"receivedamount", "receivedAmount"}, int64).value_or(0);
    // Without a count from the server, the number of claim rows stands in.
    info.receivedCount =
        pick(packet, {"receivedcount", "receivedCount"}, int64).value_or(info.grabList.size());
    info.createTime =
        pick(packet, {"bizcreattime", "bizCreateTime"}, stringFlex).value_or(QString());
    info.completeTime =
        pick(packet, {"bizcompletetime", "bizCompleteTime"}, stringFlex).value_or(QString());
    return info;
}

QString RedPacketDetailInfo::summaryText() const {
    const QString a = formatYuan(amountFen);
    const QString r = formatYuan(receivedAmountFen);
    const QString s = status.toUpper();
    const QString shares = QString::number(packetCount);
    // A normal packet in a private chat is worded as a single amount, not as share counts.
    const bool privateNormal = mode == 1 && chatmode == 1;
    const bool success = s == u"SUCCESS";
    const bool timeout = s == u"TIMEOUT";

    if (!grabList.isEmpty()) {
        // Example: 2 of 5 shares claimed, 300 of 1000 fen received, gives "2/5 个，共 3.00/10.00 元".
        const QString progress = QString::number(receivedCount) + u'/' + shares +
                                 QStringLiteral(" 个，共 ") + r + u'/' + a + QStringLiteral(" 元");
        if (success) {
            if (privateNormal)
                return QStringLiteral("红包金额 ") + a + QStringLiteral(" 元，该红包已领取");
            return shares + QStringLiteral(" 个红包共 ") + a + QStringLiteral(" 元，已被领完");
        }
        if (timeout) {
            // An expired packet in a private chat shows only its amount, whatever its mode.
            if (chatmode == 1)
                return QStringLiteral("红包金额 ") + a + QStringLiteral(" 元，该红包已过期");
            return QStringLiteral("该红包已过期。已领取 ") + progress;
        }
        return QStringLiteral("已领取 ") + progress;
    }
    // Without claims, the counts are written as zero whatever receivedCount and receivedAmountFen
    // hold. A SUCCESS status with no claims ends on the last line.
    const QString nothingYet =
        QStringLiteral("0/") + shares + QStringLiteral(" 个，共 0.00/") + a + QStringLiteral(" 元");
    if (timeout) return QStringLiteral("该红包已过期。已领取 ") + nothingYet;
    if (privateNormal) return QStringLiteral("红包金额 ") + a + QStringLiteral(" 元，等待对方领取");
    return QStringLiteral("已领取 ") + nothingYet;
}

size_t qHash(const RedPacketDetailInfo& value, size_t seed) {
    return recordhash::fields(seed, value.serialnumber, value.senderUid, value.senderNick,
                              value.senderAvatar, value.remark, value.mode, value.chatmode,
                              value.status, value.amountFen, value.packetCount,
                              value.receivedAmountFen, value.receivedCount, value.createTime,
                              value.completeTime, value.grabList);
}

} // namespace kivo
