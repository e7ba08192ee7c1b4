#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One claim of a red packet, as the red-packet detail lists it.
struct RedPacketGrabItem {
    qint64 id = 0;
    std::optional<qint64> uid;
    QString nick;
    std::optional<QString> avatar;
    qint64 amountFen = 0;
    // The claim time as the server writes it.
    QString timeText;
    // Set by the detail operation on the single largest claim of a used-up
    // lucky-draw packet.
    bool isBestLuck = false;

    // One row of a detail's claim list; position (from 0) stands in for a
    // missing id. Never fails: odd fields keep their defaults.
    static RedPacketGrabItem from(const QJsonObject& row, qint64 position);

    bool operator==(const RedPacketGrabItem&) const = default;
};

size_t qHash(const RedPacketGrabItem& value, size_t seed = 0);

} // namespace kivo
