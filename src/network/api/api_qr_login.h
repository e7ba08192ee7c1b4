#pragma once

// Login by a QR code that a signed-in phone approves.

#include "json/api_response.h"
#include "models/login/login_qr_code.h"
#include "models/login/qr_check_result.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

using kivo::QRCheckResult;

QCoro::Task<LoginQRCode> fetchLoginQRCode();

// Polls the code. Fails only when neither path answers; a refusal is a
// result. A session that the answer established turns a pending or scanned
// phase into success once the current user can be read with it.
QCoro::Task<QRCheckResult> checkLoginQRCode(QString uuid);

} // namespace kivo::APIService
