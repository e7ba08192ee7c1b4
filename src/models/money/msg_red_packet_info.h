#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// The payload of a red-packet message.
struct MsgRedPacketInfo {
    // Identifies the packet to the claim, status and detail operations.
    QString serialnumber;
    // The greeting shown on the packet.
    QString text;
    // 1 normal, 2 lucky draw.
    qint64 mode = 1;
    // "SUCCESS" all claimed, "TIMEOUT" expired, anything else still open.
    QString status = QStringLiteral("SEND");

    // Every key may be missing: the defaults above then apply.
    static std::optional<MsgRedPacketInfo> from(const QJsonObject& object);

    bool operator==(const MsgRedPacketInfo&) const = default;
};

size_t qHash(const MsgRedPacketInfo& value, size_t seed = 0);

} // namespace kivo
