#pragma once

#include "models/login/qr_check_phase.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kivo {

// One poll's verdict on a QR-code login.
struct QRCheckResult {
    QRCheckPhase phase = QRCheckPhase::pending;
    std::optional<QString> message;
    // The object the phase was read from, or the whole answer when the server
    // refused the poll.
    QJsonObject raw;
    // The answer's "ok" was not true: the phase then comes from its message.
    bool refused = false;

    // Reads one poll's answer. Without a stored session, a pending or scanned
    // phase whose answer's message reports success counts as success; with
    // one, whether the session works decides instead, which the caller checks
    // (see undecided()).
    static QRCheckResult from(const QJsonObject& answer, bool sessionStored);

    // The phase a status value stands for: a number, a text or an object of
    // flags and status keys.
    static QRCheckPhase phaseOf(const QJsonValue& value);

    // An accepted poll that has not reached success or expiry.
    bool undecided() const {
        return !refused && (phase == QRCheckPhase::pending || phase == QRCheckPhase::scanned);
    }
};

} // namespace kivo
