#pragma once

// Phone-confirmed payments: a red packet or transfer is created as a pending
// order, which the phone confirms; the desktop asks for its state and may
// cancel it.

#include "models/money/pay_create_request.h"
#include "models/money/pc_pay_status.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

using kivo::PcPayStatus;

// The pending order's id in a create answer: "pendingId" of its "data"
// object (else of the answer), else of the answer's top level; integers,
// numbers truncated toward zero and numeric text count.
std::optional<qint64> pendingIdOf(const QJsonObject& answer);

// Creates the pending order and gives its id. The answer is read whatever
// its "ok" says: without a usable id the create fails with "创建支付确认失败",
// never with the server's own message.
QCoro::Task<qint64> pcPayCreate(PayCreateRequest request);

// Reads the whole answer, so a refusal is a status (usually -1), not an
// error.
QCoro::Task<PcPayStatus> pcPayStatus(qint64 pendingId);
QCoro::Task<> pcPayCancel(qint64 pendingId);

} // namespace kivo::APIService
