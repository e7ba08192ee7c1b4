#pragma once

// The state of a red packet or transfer that waits for the phone's
// confirmation.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// 1 paid, 2 cancelled or refused, 3 expired, 4 failed; anything else (-1
// for an unreadable status) is not decided yet.
struct PcPayStatus {
    qint64 status = -1;
    std::optional<QString> failMsg;
    bool operator==(const PcPayStatus&) const = default;
};

// Reads the whole answer, so a refusal is a status (usually -1), not an
// error.
QCoro::Task<PcPayStatus> pcPayStatus(qint64 pendingId);
QCoro::Task<> pcPayCancel(qint64 pendingId);

} // namespace kivo::APIService
