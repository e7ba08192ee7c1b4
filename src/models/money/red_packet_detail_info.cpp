#include "models/money/red_packet_detail_info.h"

#include "models/json/record_hash.h"
#include "util/text_util.h"

namespace kivo {

QString RedPacketDetailInfo::summaryText() const {
    const QString a = formatYuan(amountFen);
    const QString r = formatYuan(receivedAmountFen);
    const QString s = status.toUpper();
    const QString shares = QString::number(packetCount);
    const bool privateNormal = mode == 1 && chatmode == 1;
    const bool success = s == u"SUCCESS";
    const bool timeout = s == u"TIMEOUT";

    if (!grabList.isEmpty()) {
        const QString progress = QString::number(receivedCount) + u'/' + shares +
                                 QStringLiteral(" 个，共 ") + r + u'/' + a + QStringLiteral(" 元");
        if (success) {
            if (privateNormal)
                return QStringLiteral("红包金额 ") + a + QStringLiteral(" 元，该红包已领取");
            return shares + QStringLiteral(" 个红包共 ") + a + QStringLiteral(" 元，已被领完");
        }
        if (timeout) {
            if (chatmode == 1)
                return QStringLiteral("红包金额 ") + a + QStringLiteral(" 元，该红包已过期");
            return QStringLiteral("该红包已过期。已领取 ") + progress;
        }
        return QStringLiteral("已领取 ") + progress;
    }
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
