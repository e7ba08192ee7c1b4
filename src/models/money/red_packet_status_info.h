#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// What the current user may do with one red packet, and what became of it.
struct RedPacketStatusInfo {
    // 2: the user's wallet is not open yet.
    qint64 openFlag = 1;
    // The user's own claim, upper case ("SUCCESS" once claimed).
    QString grabStatus = QStringLiteral("INIT");
    // The packet's state, upper case ("SUCCESS" used up, "TIMEOUT" expired).
    QString redStatus = QStringLiteral("SEND");
    // What the user already won, in fen.
    std::optional<qint64> grabAmountFen;

    // The status answer's data object. Never fails.
    static RedPacketStatusInfo from(const QJsonObject& data);

    bool operator==(const RedPacketStatusInfo&) const = default;
};

size_t qHash(const RedPacketStatusInfo& value, size_t seed = 0);

} // namespace kivo
