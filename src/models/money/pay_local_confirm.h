#pragma once

// What the waiting pane of a phone-confirmed payment shows.

#include <QString>

#include <optional>

namespace kivo::PayLocalConfirm {

struct Session {
    // "个人红包", "拼手气红包", "普通红包" or "转账".
    QString kindTitle;
    // The typed amount, two decimals.
    QString amountYuan;
    // Who receives it.
    QString targetText;
    // Trimmed; the pane leaves out an empty one.
    QString remark;
    // The server's pending payment.
    std::optional<qint64> pendingId;

    bool operator==(const Session&) const = default;
};

} // namespace kivo::PayLocalConfirm
