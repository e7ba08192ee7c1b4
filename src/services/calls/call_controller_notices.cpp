// The call controller's handling of the server's call notices.

#include "services/calls/call_attention.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_invitation.h"
#include "services/calls/call_log_text.h"
#include "services/calls/call_signalling.h"
#include "util/log.h"

namespace kivo {

namespace {
// Log form of an optional call id: the clipped id, or "nil" when absent.
QString idOrNil(const std::optional<QString>& id) {
    return id ? CallLogText::clip(*id) : QStringLiteral("nil");
}

// No body reads as Undefined, like a missing key, so one isUndefined() test covers both.
QJsonValue member(const std::optional<QJsonObject>& body, const char* key) {
    return body ? body->value(QLatin1StringView(key)) : QJsonValue(QJsonValue::Undefined);
}

// Lets the plain-object readers treat no body as {}, where every key reads as missing and takes
// its default.
QJsonObject orEmpty(const std::optional<QJsonObject>& body) {
    return body.value_or(QJsonObject());
}
} // namespace

// Every notice raises m_noticesSeen first, unhandled ones included; warmUpMedia waits until a
// whole event-loop turn passes without a rise. Each handler below then checks the notice itself;
// 805 logs only key names since its body carries a session description.
void CallController::handleNotice(IMCommand command, const std::optional<QJsonObject>& body) {
    ++m_noticesSeen;
    const QString described = CallLogText::body(body);
    switch (command) {
    case IMCommand::call02Ntf:
        logLine(QStringLiteral("[call] ← 801 ") + described);
        handleIncoming(body);
        return;
    case IMCommand::call04ReplyNtf:
        logLine(QStringLiteral("[call] ← 803 ") + described);
        handleReplyNtf(body);
        return;
    case IMCommand::call06OfferSdpNtf:
        logLine(QStringLiteral("[call] ← 805 ") + CallLogText::keys(body));
        handleOfferSdpNtf(body);
        return;
    case IMCommand::call08AnswerSdpNtf:
        logLine(QStringLiteral("[call] ← 807"));
        handleAnswerSdpNtf(body);
        return;
    case IMCommand::call10OfferIceNtf:
        logLine(QStringLiteral("[call] ← 809 ice"));
        handleOfferIceNtf(body);
        return;
    case IMCommand::call12AnswerIceNtf:
        logLine(QStringLiteral("[call] ← 811 ice"));
        handleAnswerIceNtf(body);
        return;
    case IMCommand::call14EndNtf:
        handleCancelOrEnd(813, QStringLiteral("通话已结束"), body);
        return;
    case IMCommand::call02_2CancelNtf:
        handleCancelOrEnd(815, QStringLiteral("对方已取消"), body);
        return;
    case IMCommand::call16RingbackNtf:
        logLine(QStringLiteral("[call] ← 816 ") + described);
        handleRingback(body);
        return;
    case IMCommand::callRespNtf:
        logLine(QStringLiteral("[call] ← 888 ") + described);
        handleCallRespNtf(body);
        return;
    default:
        logLine(QStringLiteral("[call] ← unhandled %1 ").arg(rawValue(command)) + described);
        return;
    }
}

// Drops a notice when no call is shown, or when both it and the controller have a call id and they
// differ. One without an id, or arriving before the controller knows its id, passes, so
// adoptCallId can take the id from it.
bool CallController::admitsNotice(int code, const std::optional<QJsonObject>& body) {
    if (!m_isPresented) {
        logLine(QStringLiteral("[call] ignore %1: no call shown").arg(code));
        return false;
    }
    const auto noticeId = CallSignalling::callIdOf(body);
    if (noticeId && m_callId && *noticeId != *m_callId) {
        logLine(QStringLiteral("[call] ignore %1: id=").arg(code) + CallLogText::clip(*noticeId) +
                QStringLiteral(" is not the current call id=") + CallLogText::clip(*m_callId));
        return false;
    }
    return true;
}

// A missing or unreadable id keeps the current one instead of clearing it.
void CallController::adoptCallId(const std::optional<QJsonObject>& body) {
    if (const auto id = CallSignalling::callIdOf(body)) setCallId(id);
}

// Raising m_serial first gives this call a new serial, the one its media tasks carry.
void CallController::handleIncoming(const std::optional<QJsonObject>& body) {
    if (!body) return;
    // A second call while one is shown is dropped without a reply.
    if (m_isPresented) return;
    const auto invitation = CallInvitation::from(*body);
    if (!invitation) {
        logLine(QStringLiteral("[call] ignore incoming: missing fromuid body=") +
                CallLogText::body(body));
        return;
    }
    ++m_serial;
    resetMediaFlags();
    setRole(CallRole::callee);
    setCallType(invitation->type);
    setCallId(invitation->callId);
    logLine(QStringLiteral("[call] incoming id=") + idOrNil(invitation->callId) +
            QStringLiteral(" rawId=") + CallLogText::value(member(body, "id")));
    setPeer(invitation->caller);
    setConnected(false);
    setAnswered(false);
    setDurationText(QStringLiteral("00:00"));
    setStatusText(invitation->type == CallType::video ? QStringLiteral("邀请你视频通话")
                                                      : QStringLiteral("邀请你语音通话"));
    // Shown only after every field is set; from here admitsNotice lets this call's notices
    // through.
    setPresented(true);
    if (m_attention) {
        m_attention->bringToFront();
        m_attention->alertBeep();
    }
    // Started without being awaited, with the serial just assigned, so it stops if this call ends
    // first.
    warmUpMedia(this, m_serial);
}

// stopWaitHangUp runs on either outcome. Without a body, result reads 0, so the reply counts as a
// refusal with the default reason.
void CallController::handleReplyNtf(const std::optional<QJsonObject>& body) {
    if (!admitsNotice(803, body)) return;
    logLine(QStringLiteral("[call] 803 body=") + CallLogText::body(body));
    adoptCallId(body);
    stopWaitHangUp();
    if (CallSignalling::replyAccepted(orEmpty(body)))
        onPeerAccepted();
    else
        endLocal(CallSignalling::replyReason(orEmpty(body)));
}

// Missing status reads 0 and missing hanguptype -1, which only shows in the log. Status 2 or 3
// accepts as an 803 would; any other status only sets the ringing text, and only before the call
// is answered.
void CallController::handleRingback(const std::optional<QJsonObject>& body) {
    if (!admitsNotice(816, body)) return;
    const QJsonObject fields = orEmpty(body);
    const qint64 status = CallSignalling::integerOr(fields, "status", 0);
    const qint64 hangupType = CallSignalling::integerOr(fields, "hanguptype", -1);
    // Texts from the notice are joined, never put through arg(): a "%1" in
    // them must stay as sent.
    logLine(QStringLiteral("[call] 816 ringback id=") + idOrNil(CallSignalling::callIdOf(body)) +
            QStringLiteral(" status=") + QString::number(status) + QStringLiteral(" hanguptype=") +
            QString::number(hangupType) + QStringLiteral(" rawId=") +
            CallLogText::value(member(body, "id")));
    adoptCallId(body);
    if (CallSignalling::statusMeansAccepted(status)) {
        logLine(QStringLiteral("[call] 816 status=%1 treat as accepted").arg(status));
        onPeerAccepted();
    } else if (!m_answered) {
        setStatusText(QStringLiteral("对方响铃中…"));
    }
}

void CallController::handleCallRespNtf(const std::optional<QJsonObject>& body) {
    if (!admitsNotice(888, body)) return;
    logLine(QStringLiteral("[call] 888 body=") + CallLogText::body(body));
    adoptCallId(body);
    const QJsonValue status = member(body, "status");
    // No body or no status leaves the call alone; a present but unreadable status reads 0 and does
    // nothing either.
    if (status.isUndefined()) return;
    if (CallSignalling::statusMeansAccepted(CallSignalling::integerOr(orEmpty(body), "status", 0)))
        onPeerAccepted();
}

// With m_isOfferIce false, handleWebRTC sends this side's candidates as call11AnswerIceReq. The
// call shows as answered before handleOffer, which first waits for ICE servers and drops the offer
// if the call is no longer current by then.
void CallController::handleOfferSdpNtf(const std::optional<QJsonObject>& body) {
    if (!admitsNotice(805, body)) return;
    logLine(QStringLiteral("[call] 805 offer id=") + idOrNil(CallSignalling::callIdOf(body)));
    adoptCallId(body);
    const QJsonValue raw = member(body, "sdp");
    if (const auto offer = CallSignalling::sdpObject(raw)) {
        m_isOfferIce = false;
        markAnsweredUI();
        handleOffer(this, m_serial, *offer);
        return;
    }
    // An unreadable offer leaves the call up without media.
    logLine(QStringLiteral("[call] invalid offer sdp ") + CallLogText::shape(raw));
    setStatusText(QStringLiteral("对方通话数据异常"));
}

// An answer before any 803 stops the hang-up wait and marks the call answered in the UI; that
// stays even when the answer is unreadable and only logged.
void CallController::handleAnswerSdpNtf(const std::optional<QJsonObject>& body) {
    if (!admitsNotice(807, body)) return;
    logLine(QStringLiteral("[call] 807 answer"));
    if (!m_answered) {
        logLine(QStringLiteral("[call] 807 without 803 — force accepted"));
        stopWaitHangUp();
        markAnsweredUI();
    }
    const QJsonValue raw = member(body, "sdp");
    if (const auto answer = CallSignalling::sdpObject(raw)) {
        m_engine->applyRemoteAnswer(*answer);
        return;
    }
    logLine(QStringLiteral("[call] invalid answer sdp ") + CallLogText::shape(raw));
}

// A candidate that is missing, null or neither an object nor JSON object text is dropped without a
// log.
void CallController::handleOfferIceNtf(const std::optional<QJsonObject>& body) {
    if (!admitsNotice(809, body)) return;
    if (const auto candidate = CallSignalling::candidateObject(member(body, "candidate")))
        m_engine->addRemoteIce(*candidate);
}

void CallController::handleAnswerIceNtf(const std::optional<QJsonObject>& body) {
    if (!admitsNotice(811, body)) return;
    if (const auto candidate = CallSignalling::candidateObject(member(body, "candidate")))
        m_engine->addRemoteIce(*candidate);
}

// The text handleNotice passes for the cancel notice maps to 815, any other text to 813.
void CallController::handleCancelOrEnd(const QString& reason,
                                       const std::optional<QJsonObject>& body) {
    handleCancelOrEnd(reason == QStringLiteral("对方已取消") ? 815 : 813, reason, body);
}

// hanguptype only reaches the log, so every admitted end or cancel ends the call the same way.
void CallController::handleCancelOrEnd(int code, const QString& reason,
                                       const std::optional<QJsonObject>& body) {
    if (!admitsNotice(code, body)) return;
    logLine(QStringLiteral("[call] end reason=") + reason + QStringLiteral(" hanguptype=") +
            QString::number(CallSignalling::integerOr(orEmpty(body), "hanguptype", 0)) +
            QStringLiteral(" body=") + CallLogText::body(body));
    endLocal(reason);
}

} // namespace kivo
