#pragma once

// Login by a QR code that a signed-in phone approves.

#include "models/json/api_response.h"
#include "models/login/login_qr_code.h"
#include "models/login/qr_check_phase.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// One poll's verdict.
struct QRCheckResult {
    QRCheckPhase phase = QRCheckPhase::pending;
    std::optional<QString> message;
    // The object the phase was read from, or the whole answer when it did
    // not report success.
    QJsonObject raw;
};

QCoro::Task<LoginQRCode> fetchLoginQRCode();

// The phase a status value stands for: a number, a text or an object of
// flags and status keys.
QRCheckPhase parseQRPhase(const AnyJSON& value);

// Polls the code. Fails only when neither path answers; a refusal is a
// result. A session that the answer established turns a pending or scanned
// phase into success once the current user can be read with it.
QCoro::Task<QRCheckResult> checkLoginQRCode(QString uuid);

} // namespace kivo::APIService
