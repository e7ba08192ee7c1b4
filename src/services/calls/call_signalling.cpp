/*
 * Builds the bodies of the call requests and reads the fields of call notices. Builders put the
 * call id under "id" as given; readers accept the forms a notice may use, an id as text or number,
 * an SDP or candidate as an object or as JSON text, and give nothing instead of failing.
 */
#include "services/calls/call_signalling.h"

#include "json/json_readers.h"
#include "json/json_text.h"

namespace kivo::CallSignalling {

namespace {
const QString kId = QStringLiteral("id");

bool isSdpObject(const QJsonObject& object) {
    return object.contains(QLatin1StringView("type")) && object.contains(QLatin1StringView("sdp"));
}
} // namespace

// touid goes out as decimal text rather than a number; type is the CallType's integer value.
QJsonObject startBody(qint64 touid, CallType type) {
    return {{QStringLiteral("touid"), QString::number(touid)},
            {QStringLiteral("type"), static_cast<int>(type)}};
}

QJsonObject replyBody(const QString& callId, bool accept) {
    return {{kId, callId},
            {QStringLiteral("result"), accept ? 1 : 2},
            {QStringLiteral("reason"), accept ? QString() : QStringLiteral("拒绝")}};
}

QJsonObject sdpBody(const QString& callId, const QJsonObject& sdp) {
    return {{kId, callId}, {QStringLiteral("sdp"), sdp}};
}

QJsonObject iceBody(const QString& callId, const std::optional<QJsonObject>& candidate) {
    QJsonObject body{{kId, callId}};
    if (candidate) body.insert(QStringLiteral("candidate"), *candidate);
    return body;
}

QJsonObject hangupBody(const std::optional<QString>& callId) {
    QJsonObject body;
    if (callId) body.insert(kId, *callId);
    return body;
}

QJsonObject mediaFailureBody(const std::optional<QString>& callId) {
    QJsonObject body = hangupBody(callId);
    body.insert(QStringLiteral("hanguptype"), kMediaFailureHangupType);
    return body;
}

QJsonObject cancelBody() {
    return {};
}

// Text is trimmed, so " 42 " gives "42"; text of only spaces gives nothing, as a missing id does.
std::optional<QString> callId(const QJsonValue& value) {
    if (value.isString()) {
        const QString trimmed = value.toString().trimmed();
        if (trimmed.isEmpty()) return {};
        return trimmed;
    }
    if (value.isDouble()) return numberText(value);
    return {};
}

std::optional<QString> callIdOf(const std::optional<QJsonObject>& body) {
    if (!body) return {};
    return callId(body->value(kId));
}

bool replyAccepted(const QJsonObject& body) {
    // The shared integer reader already reads true as 1 and false as 0.
    return int64(body.value(QLatin1StringView("result"))).value_or(0) == 1;
}

QString replyReason(const QJsonObject& body) {
    const auto reason = jsonString(body.value(QLatin1StringView("reason")));
    if (reason && !reason->isEmpty()) return *reason;
    return QStringLiteral("对方已拒绝");
}

// Both paths need the "type" and "sdp" keys but not their values' kinds; text that parses to
// anything but such an object gives nothing.
std::optional<QJsonObject> sdpObject(const QJsonValue& value) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (isSdpObject(object)) return object;
        return {};
    }
    if (value.isString()) {
        const auto parsed = parseJsonObject(value.toString());
        if (parsed && isSdpObject(*parsed)) return parsed;
    }
    return {};
}

// Unlike sdpObject, no keys are required, so {} is a candidate.
std::optional<QJsonObject> candidateObject(const QJsonValue& value) {
    if (value.isObject()) return value.toObject();
    if (value.isString()) return parseJsonObject(value.toString());
    return {};
}

// Shared by the 816 and 888 handlers, which read a missing status as 0, so it never accepts.
bool statusMeansAccepted(qint64 status) {
    return status == 2 || status == 3;
}

qint64 integerOr(const QJsonObject& body, const char* key, qint64 fallback) {
    return int64(body.value(QLatin1StringView(key))).value_or(fallback);
}

} // namespace kivo::CallSignalling
