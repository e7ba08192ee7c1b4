#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The state of a red packet or transfer that waits for the phone's
// confirmation: 1 paid, 2 cancelled or refused, 3 expired, 4 failed;
// anything else (-1 for an unreadable status) is not decided yet.
struct PcPayStatus {
    qint64 status = -1;
    std::optional<QString> failMsg;
    bool operator==(const PcPayStatus&) const = default;
};

} // namespace kivo
