/*
 * Turns one poll answer of a QR-code login into a phase, a message and the object the phase was
 * read from. from() first checks the answer's "ok". A refusal is read only for expiry words in its
 * message. An accepted answer has its "data" turned into an object by payloadOf, and phaseOf reads
 * that object through integer codes, flag keys, status keys and finally its message. phaseOfText
 * is the one table for both numeric and textual statuses.
 */
#include "models/login/qr_check_result.h"

#include "json/json_readers.h"

namespace kivo {

using namespace Qt::StringLiterals;

namespace {

// The text table shared by texts and status keys; nothing when no row
// matches.
std::optional<QRCheckPhase> phaseOfText(const QString& lowered) {
    // Callers pass lowered text, so "SUCCESS" matches here. The digit strings mirror the integer
    // cases in phaseOf.
    if (lowered == u"2" || lowered == u"confirmed" || lowered == u"success")
        return QRCheckPhase::success;
    if (lowered == u"3" || lowered == u"-1" || lowered == u"expired") return QRCheckPhase::expired;
    if (lowered == u"1" || lowered == u"scanned") return QRCheckPhase::scanned;
    return {};
}

bool containsSuccessWord(const QString& text) {
    return text.contains(u"成功"_s);
}

// The object the phase is read from: "data" as it came, or wrapped when it
// is a bare status, else the whole answer.
QJsonObject payloadOf(const QJsonObject& answer) {
    const QJsonValue data = answer.value("data"_L1);
    if (data.isObject()) return data.toObject();
    // A bare integer 2 becomes {"status":2}. phaseOf then reads it through its status keys as "2",
    // which gives success.
    if (isIntegral(data)) return QJsonObject{{u"status"_s, data.toInteger()}};
    // A bare text serves as both status and message. So "scanned" gives scanned, and a text
    // holding the success word gives success through the message check.
    if (data.isString()) return QJsonObject{{u"status"_s, data}, {u"msg"_s, data}};
    return answer;
}

} // namespace

QRCheckPhase QRCheckResult::phaseOf(const QJsonValue& value) {
    if (isIntegral(value)) {
        switch (value.toInteger()) {
        case -1:
        case 3:
            return QRCheckPhase::expired;
        case 1:
            return QRCheckPhase::scanned;
        case 2:
            return QRCheckPhase::success;
        default:
            return QRCheckPhase::pending;
        }
    }
    if (value.isString())
        return phaseOfText(value.toString().toLower()).value_or(QRCheckPhase::pending);
    const QJsonObject object = value.isObject() ? value.toObject() : QJsonObject();
    // A true flag wins over any status, so {"confirmed":true,"status":3} reads as success, not
    // expired.
    for (const char* flagKey : {"loggedIn", "loginSuccess", "confirmed"})
        if (booleanValue(object.value(QLatin1StringView(flagKey))).value_or(false))
            return QRCheckPhase::success;
    const QJsonValue status = firstPresent(object, {"status", "state", "scanStatus", "code"});
    QString statusText;
    // Integer statuses become digit text so that one table serves both kinds. A status of 0, or
    // any unmatched value, falls through to the message check.
    if (isIntegral(status))
        statusText = QString::number(status.toInteger());
    else if (status.isString())
        statusText = status.toString();
    if (const auto phase = phaseOfText(statusText.toLower())) return *phase;
    const QJsonValue msg = object.value("msg"_L1);
    if (msg.isString() && containsSuccessWord(msg.toString())) return QRCheckPhase::success;
    return QRCheckPhase::pending;
}

QRCheckResult QRCheckResult::from(const QJsonObject& answer, bool sessionStored) {
    const QJsonValue okValue = answer.value("ok"_L1);
    const bool ok = okValue.isBool() && okValue.toBool();
    const std::optional<QString> msg = jsonString(answer.value("msg"_L1));

    QRCheckResult result;
    if (!ok) {
        const bool expired =
            msg && (msg->contains(u"过期"_s) || msg->toLower().contains(u"expired"_s));
        result.phase = expired ? QRCheckPhase::expired : QRCheckPhase::pending;
        result.message = msg;
        result.raw = answer;
        result.refused = true;
        return result;
    }

    const QJsonObject payload = payloadOf(answer);
    result.phase = phaseOf(payload);
    // Only an undecided phase is promoted, and only when no session is stored. With a stored
    // session, the caller tests the session instead.
    if (result.undecided() && !sessionStored && msg && containsSuccessWord(*msg))
        result.phase = QRCheckPhase::success;
    const QJsonValue payloadMsg = payload.value("msg"_L1);
    if (msg)
        result.message = msg;
    else if (payloadMsg.isString())
        result.message = payloadMsg.toString();
    result.raw = payload;
    return result;
}

} // namespace kivo
