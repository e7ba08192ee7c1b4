#pragma once

#include "models/money/red_packet_grab_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivo {

// The server's detail of one red packet. Amounts are in fen.
struct RedPacketDetailInfo {
    QString serialnumber;
    std::optional<qint64> senderUid;
    QString senderNick;
    std::optional<QString> senderAvatar;
    QString remark;
    // 1 normal, 2 lucky draw.
    qint64 mode = 1;
    // 1 private chat, 2 group chat.
    qint64 chatmode = 1;
    // "SUCCESS", "TIMEOUT" or another word for open, in any letter case.
    QString status;
    qint64 amountFen = 0;
    qint64 packetCount = 0;
    qint64 receivedAmountFen = 0;
    qint64 receivedCount = 0;
    QString createTime;
    QString completeTime;
    QList<RedPacketGrabItem> grabList;

    // The one-line status of the packet.
    QString summaryText() const;

    // The detail answer's data object: the packet under "info" (else the data
    // itself), the claims beside it. serialnumber (as requested) stands in for
    // a missing one. Never fails.
    static RedPacketDetailInfo from(const QJsonObject& data, const QString& serialnumber);

    bool operator==(const RedPacketDetailInfo&) const = default;
};

size_t qHash(const RedPacketDetailInfo& value, size_t seed = 0);

} // namespace kivo
