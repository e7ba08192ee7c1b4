// The call controller's side of the media: the ICE servers, the media tasks
// and the engine's events.

#include "services/calls/call_clock.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_log_text.h"
#include "services/calls/call_signalling.h"
#include "util/log.h"

#include <QCoroFuture>
#include <QCoroTimer>

namespace kivo {

bool CallController::iceServersFresh() const {
    if (!m_iceFetchedAt) return false;
    if (m_iceFetchedFor == m_serial) return true;
    const auto age = m_clock->now() - *m_iceFetchedAt;
    return age < (m_iceServers.isEmpty() ? kEmptyIceServersFreshFor : kIceServersFreshFor);
}

QCoro::Task<> CallController::ensureIceServers(QPointer<CallController> self) {
    if (!self) co_return;
    if (self->m_iceFetch) {
        // One request at a time: whoever needs the list meanwhile waits for
        // its answer (or for the controller to go).
        QFuture<void> answered = self->m_iceFetch->future();
        co_await answered;
        co_return;
    }
    if (self->iceServersFresh()) co_return;
    const quint64 serial = self->m_serial;
    self->m_iceFetch = std::make_unique<QPromise<void>>();
    self->m_iceFetch->start();
    const ICEServerSource source = self->m_iceServerSource;
    QCoro::Task<QJsonArray> request = source();
    const QJsonArray servers = co_await std::move(request);
    if (!self) co_return;
    self->m_iceFetchedAt = self->m_clock->now();
    self->m_iceFetchedFor = serial;
    self->setIceServers(servers);
    logLine(QStringLiteral("[call] turn servers=%1").arg(servers.size()));
    std::unique_ptr<QPromise<void>> done = std::move(self->m_iceFetch);
    done->finish();
}

void CallController::prepareEngine() {
    m_engine->setIceServers(m_iceServers);
    m_engine->setVideo(m_callType == CallType::video);
    m_engine->setConnectedNotified(false);
    m_engine->ensureWebView(false);
    m_engine->attachWebViewIfNeeded();
}

QCoro::Task<> CallController::warmUpMedia(QPointer<CallController> self, quint64 serial) {
    QCoro::Task<> servers = ensureIceServers(self);
    co_await std::move(servers);
    // The page is made on a later turn of the event loop, once a turn has
    // passed without call notices: a cancel that came with the call, or a
    // storm of calls and cancels, ends it before any page exists.
    quint64 seen = 0;
    do {
        if (!self) co_return;
        seen = self->m_noticesSeen;
        QCoro::Task<> nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(nextTurn);
        // The call this warm-up was for may have ended meanwhile: loading
        // the page now would open the camera for no call on screen.
        if (!self || !self->isCurrentCall(serial)) co_return;
    } while (self->m_noticesSeen != seen);
    self->m_engine->setIceServers(self->m_iceServers);
    self->m_engine->setVideo(self->m_callType == CallType::video);
    self->m_engine->ensureWebView(false);
}

QCoro::Task<> CallController::beginCallerMedia(QPointer<CallController> self, quint64 serial) {
    QCoro::Task<> servers = ensureIceServers(self);
    co_await std::move(servers);
    if (!self || !self->isCurrentCall(serial)) co_return;
    self->prepareEngine();
    self->m_engine->startAsCaller();
}

QCoro::Task<> CallController::handleOffer(QPointer<CallController> self, quint64 serial,
                                          QJsonObject offer) {
    QCoro::Task<> servers = ensureIceServers(self);
    co_await std::move(servers);
    if (!self || !self->isCurrentCall(serial)) co_return;
    self->prepareEngine();
    self->m_engine->startAsCallee(offer);
}

void CallController::handleWebRTC(const CallMediaEvent& event) {
    // Events that outlive their call (a page that reports after the panel
    // closed) would otherwise tell the server about a call that is over.
    if (!m_isPresented && event.kind != CallMediaEvent::Kind::log) return;
    switch (event.kind) {
    case CallMediaEvent::Kind::offer: {
        if (m_offerSent) {
            logLine(QStringLiteral("[call] skip duplicate offer"));
            return;
        }
        if (!m_callId || m_callId->isEmpty()) {
            logLine(QStringLiteral("[call] offer ready but callId nil"));
            return;
        }
        m_offerSent = true;
        const QJsonValue type = event.sdp.value(QLatin1StringView("type"));
        const QString sdpType =
            type.isString() ? CallLogText::clip(type.toString()) : QStringLiteral("?");
        logLine(QStringLiteral("[call] → 804 offer id=") + CallLogText::clip(*m_callId) +
                QStringLiteral(" sdpType=") + sdpType);
        send(IMCommand::call05OfferSdpReq, CallSignalling::sdpBody(*m_callId, event.sdp));
        return;
    }
    case CallMediaEvent::Kind::answer:
        if (!m_callId) return;
        logLine(QStringLiteral("[call] → 806 answer id=") + CallLogText::clip(*m_callId));
        send(IMCommand::call07AnswerSdpReq, CallSignalling::sdpBody(*m_callId, event.sdp));
        return;
    case CallMediaEvent::Kind::ice:
        if (!m_callId) return;
        send(m_isOfferIce ? IMCommand::call09OfferIceReq : IMCommand::call11AnswerIceReq,
             CallSignalling::iceBody(*m_callId, event.candidate));
        return;
    case CallMediaEvent::Kind::failed:
        handleMediaFailure(event.message);
        return;
    case CallMediaEvent::Kind::log:
        return;
    case CallMediaEvent::Kind::connected:
        setConnected(true);
        markAnsweredUI();
        setStatusText(m_durationText);
        return;
    }
}

void CallController::handleMediaFailure(const QString& message) {
    logLine(QStringLiteral("[call] webrtc failed ") + CallLogText::clip(message));
    if (m_answered) {
        // The call stays up; the talk time runs even without media.
        if (!m_durationTimer) startDurationTimer();
        return;
    }
    send(IMCommand::call13EndReq, CallSignalling::mediaFailureBody(m_callId));
    endLocal(QStringLiteral("媒体建立失败"));
}

} // namespace kivo
