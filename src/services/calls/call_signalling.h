#pragma once

// The JSON bodies of the call commands (800 to 816 and 888): builders for the
// requests this client sends, and tolerant readers for the notices it gets.
// No reader throws; a value it cannot use gives nothing or its default.

#include "services/calls/call_types.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kivo::CallSignalling {

// hanguptype of an 812 that reports a failure to set up the media.
inline constexpr int kMediaFailureHangupType = 5;

// 800: {"touid": the id as decimal text, "type": 1 or 2}.
QJsonObject startBody(qint64 touid, CallType type);
// 802: {"id", "result": 1, "reason": ""} or {"id", "result": 2, "reason": "拒绝"}.
QJsonObject replyBody(const QString& callId, bool accept);
// 804 and 806: {"id", "sdp": the SDP object}.
QJsonObject sdpBody(const QString& callId, const QJsonObject& sdp);
// 808 and 810: {"id", "candidate"}; {"id"} alone at the end of gathering.
QJsonObject iceBody(const QString& callId, const std::optional<QJsonObject>& candidate);
// 812: {"id"}, or {} before the call id is known.
QJsonObject hangupBody(const std::optional<QString>& callId);
// 812 after a media failure: {"id", "hanguptype": 5}, without "id" when none
// is known.
QJsonObject mediaFailureBody(const std::optional<QString>& callId);
// 814: always {}, also when the call id is known.
QJsonObject cancelBody();

// The call id in one JSON value: trimmed non-empty text, or a number's
// decimal text. Booleans, empty text and anything else give nothing.
std::optional<QString> callId(const QJsonValue& value);
// The call id under "id" of a body (nothing without a body).
std::optional<QString> callIdOf(const std::optional<QJsonObject>& body);

// "result" of an 803: a Boolean counts as 1 or 0, else the integer reading;
// missing or unreadable is 0. Only 1 accepts.
bool replyAccepted(const QJsonObject& body);
// "reason" of a refusing 803 when it is non-empty text, else "对方已拒绝".
QString replyReason(const QJsonObject& body);

// The SDP object {"type", "sdp"}: the value itself when it is an object with
// both keys, or the object that a text holds as JSON. Nothing otherwise.
std::optional<QJsonObject> sdpObject(const QJsonValue& value);
// The ICE candidate: any object, or the object a text holds as JSON. Nothing
// otherwise (null and a missing key included).
std::optional<QJsonObject> candidateObject(const QJsonValue& value);

// "status" 2 or 3 of an 816 or 888: the callee has accepted.
bool statusMeansAccepted(qint64 status);

// The integer under a key, or the fallback when it is missing or unreadable.
qint64 integerOr(const QJsonObject& body, const char* key, qint64 fallback);

} // namespace kivo::CallSignalling
