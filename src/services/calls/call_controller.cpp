/*
 * Carries one call at a time through its states. startOutgoing, the panel operations and the
 * notice handlers change the published properties through setters that emit only on a real change,
 * and every command leaves through the bound SendFunction. endLocal and resetMediaFlags stop the
 * timers and close the engine; m_serial moves on at each new call and each end, so coroutines
 * holding an older serial find isCurrentCall false. Timers come from the injected CallClock and
 * call back through a QPointer, so a tick after destruction does nothing.
 */
#include "services/calls/call_controller.h"

#include "network/api/api_calls.h"
#include "network/im_socket_client.h"
#include "services/calls/call_attention.h"
#include "services/calls/call_clock.h"
#include "services/calls/call_log_text.h"
#include "services/calls/call_signalling.h"
#include "util/log.h"

namespace kivo {

namespace {
using namespace std::chrono_literals;

// Stands in where the desktop offers no media: the signalling still runs,
// and the call simply never reports connected media.
class NoMediaEngine : public CallMediaEngine {
public:
    void setEventHandler(EventHandler) override {}
    void close() override {}
    void ensureWebView(bool) override {}
    void attachWebViewIfNeeded() override {}
    bool hasWebView() const override { return false; }
    void setIceServers(const QJsonArray&) override {}
    void setVideo(bool) override {}
    void setConnectedNotified(bool) override {}
    void startAsCaller() override {}
    void startAsCallee(const QJsonObject&) override {}
    void applyRemoteAnswer(const QJsonObject&) override {}
    void addRemoteIce(const QJsonObject&) override {}
};
} // namespace

// Each environment member falls back to its default: no engine becomes NoMediaEngine, no clock the
// system clock, and an empty source the API's ICE-server call; m_attention stays null when not
// given.
CallController::CallController(IMSocketClient* socket, std::unique_ptr<CallMediaEngine> engine,
                               CallControllerEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_engine(engine ? std::move(engine) : std::make_unique<NoMediaEngine>())
    , m_clock(environment.clock ? environment.clock : &CallClock::system())
    , m_iceServerSource(environment.iceServerSource ? std::move(environment.iceServerSource)
                                                    : ICEServerSource(&APIService::iceServers))
    , m_attention(environment.attention) {
    if (socket) {
        // The send lambda holds only a QPointer, so once the socket is destroyed commands are
        // dropped instead of reaching a dangling client.
        const QPointer<IMSocketClient> connection(socket);
        bind([connection](IMCommand command, const std::optional<QJsonObject>& body) {
            if (connection) connection->send(command, body);
        });
    }
    connectEngine();
}

void CallController::connectEngine() {
    const QPointer<CallController> self(this);
    // The handler captures a QPointer, so an engine event arriving after the controller is gone is
    // dropped.
    m_engine->setEventHandler([self](const CallMediaEvent& event) {
        if (self) self->handleWebRTC(event);
    });
}

void CallController::setMediaEngine(std::unique_ptr<CallMediaEngine> engine) {
    // A null engine is refused, which keeps m_engine non-null for engine() and every other use.
    if (m_isPresented || !engine) return;
    // The old engine's handler is cleared before it closes, so nothing it raises while closing
    // reaches this controller.
    m_engine->setEventHandler({});
    m_engine->close();
    m_engine = std::move(engine);
    connectEngine();
}

CallController::~CallController() {
    // The engine may outlive nothing of ours: no event may reach a
    // half-destroyed controller.
    m_engine->setEventHandler({});
}

void CallController::bind(SendFunction send) {
    m_send = std::move(send);
}

void CallController::send(IMCommand command, const QJsonObject& body) {
    if (m_send) m_send(command, body);
}

QString CallController::formatDuration(qint64 seconds) {
    // Example: 75 seconds gives "01:15" and 3725 gives "62:05"; each field is padded to at least
    // two digits.
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// ---- published state ----------------------------------------------------

void CallController::setPresented(bool presented) {
    if (m_isPresented != presented) {
        m_isPresented = presented;
        Q_EMIT isPresentedChanged();
    }
    Q_EMIT presentationRequested(presented);
}

void CallController::setRole(CallRole role) {
    if (m_role == role) return;
    m_role = role;
    Q_EMIT roleChanged();
}

void CallController::setCallType(CallType type) {
    if (m_callType == type) return;
    m_callType = type;
    Q_EMIT callTypeChanged();
}

void CallController::setPeer(const std::optional<CallPeerInfo>& peer) {
    if (m_peer == peer) return;
    m_peer = peer;
    Q_EMIT peerChanged();
}

void CallController::setStatusText(const QString& text) {
    if (m_statusText == text) return;
    m_statusText = text;
    Q_EMIT statusTextChanged();
}

void CallController::setCallId(const std::optional<QString>& id) {
    if (m_callId == id) return;
    m_callId = id;
    Q_EMIT callIdChanged();
}

void CallController::setConnected(bool connected) {
    if (m_connected == connected) return;
    m_connected = connected;
    Q_EMIT connectedChanged();
}

void CallController::setAnswered(bool answered) {
    if (m_answered == answered) return;
    m_answered = answered;
    Q_EMIT answeredChanged();
}

void CallController::setDurationText(const QString& text) {
    if (m_durationText == text) return;
    m_durationText = text;
    Q_EMIT durationTextChanged();
}

void CallController::setIceServers(const QJsonArray& servers) {
    if (m_iceServers == servers) return;
    m_iceServers = servers;
    Q_EMIT iceServersChanged();
}

// ---- starting a call and the user's operations --------------------------

void CallController::startOutgoing(qint64 touid, const QString& nick,
                                   const std::optional<QString>& avatar, CallType type) {
    if (m_isPresented) return;
    // A new serial makes media work still pending from the previous call give up at its
    // isCurrentCall check.
    ++m_serial;
    resetMediaFlags();
    setRole(CallRole::caller);
    setCallType(type);
    setPeer(CallPeerInfo{touid, nick, avatar});
    setCallId(std::nullopt);
    setConnected(false);
    setAnswered(false);
    setDurationText(QStringLiteral("00:00"));
    setStatusText(type == CallType::video ? QStringLiteral("正在视频呼叫…")
                                          : QStringLiteral("正在语音呼叫…"));
    setPresented(true);
    // The no-answer timer starts before the request goes out; onWaitTick ends the call after
    // kNoAnswerSeconds unless it was answered.
    startWaitHangUp();
    // The coroutine carries this call's serial and is not awaited, so the request below is sent
    // without waiting for media.
    warmUpMedia(this, m_serial);
    send(IMCommand::call01Req, CallSignalling::startBody(touid, type));
    logLine(QStringLiteral("[call] → 800 touid=%1 type=%2").arg(touid).arg(static_cast<int>(type)));
}

void CallController::accept() {
    if (!m_isPresented) {
        logLine(QStringLiteral("[call] ignore accept: no call shown"));
        return;
    }
    // Accepting needs the id the server assigned; with none, or an empty one, the call stays shown
    // and nothing is sent.
    if (!m_callId || m_callId->isEmpty()) {
        logLine(QStringLiteral("[call] accept aborted: empty callId"));
        return;
    }
    logLine(QStringLiteral("[call] → 802 accept id=") + CallLogText::clip(*m_callId));
    send(IMCommand::call03ReplyReq, CallSignalling::replyBody(*m_callId, true));
    markAnsweredUI();
}

void CallController::reject() {
    if (!m_isPresented) {
        logLine(QStringLiteral("[call] ignore reject: no call shown"));
        return;
    }
    // Without a call id no reply is sent, but the call is still closed locally.
    if (m_callId) send(IMCommand::call03ReplyReq, CallSignalling::replyBody(*m_callId, false));
    endLocal(QStringLiteral("已拒绝"));
}

void CallController::hangupOrCancel() {
    // Without a call on screen there is nothing to end: a cancel sent now
    // would name no call, or a call the server has already closed.
    if (!m_isPresented) {
        logLine(QStringLiteral("[call] ignore hangup: no call shown"));
        return;
    }
    // A caller still without a call id cancels the invitation; every other case ends the call by
    // its id, which may be absent.
    if (m_role == CallRole::caller && !m_callId)
        send(IMCommand::call02_1CancelReq, CallSignalling::cancelBody());
    else
        send(IMCommand::call13EndReq, CallSignalling::hangupBody(m_callId));
    endLocal(QStringLiteral("通话结束"));
}

// ---- shared steps -------------------------------------------------------

void CallController::resetMediaFlags() {
    // Returns the per-call media flags to their start values, stops both timers and closes the
    // engine.
    m_offerSent = false;
    m_isOfferIce = true;
    m_timerStarted = false;
    m_talkSeconds = 0;
    stopWaitHangUp();
    m_durationTimer.reset();
    m_engine->close();
}

void CallController::markAnsweredUI() {
    setAnswered(true);
    setConnected(true);
    // A running talk timer keeps its count and the status shows it; otherwise the timer starts
    // from 00:00, so a second answer does not restart the talk time.
    if (m_timerStarted)
        setStatusText(m_durationText);
    else
        startDurationTimer();
}

void CallController::onPeerAccepted() {
    stopWaitHangUp();
    markAnsweredUI();
    // Only a caller starts the offer, and only while m_offerSent is still false.
    if (m_role == CallRole::caller && !m_offerSent) {
        m_isOfferIce = true;
        beginCallerMedia(this, m_serial);
    }
}

void CallController::endLocal(const QString& reason) {
    // Media work still waiting for this call must find it gone.
    ++m_serial;
    stopWaitHangUp();
    m_durationTimer.reset();
    m_engine->close();
    setStatusText(reason);
    setPresented(false);
    setConnected(false);
    setAnswered(false);
    // Cleared so that the next answer starts a fresh duration timer through markAnsweredUI.
    m_timerStarted = false;
    setCallId(std::nullopt);
    setPeer(std::nullopt);
    m_offerSent = false;
    setDurationText(QStringLiteral("00:00"));
}

bool CallController::isCurrentCall(quint64 serial) const {
    // Both must hold: after endLocal the serial has moved on and isPresented is false, so even
    // work of the call just ended fails this check.
    return m_isPresented && serial == m_serial;
}

// ---- timers -------------------------------------------------------------

void CallController::startWaitHangUp() {
    // Stopping first drops any running wait timer and zeroes the count, so the wait always starts
    // from now.
    stopWaitHangUp();
    const QPointer<CallController> self(this);
    m_waitTimer = m_clock->every(1s, [self] {
        if (self) self->onWaitTick();
    });
}

void CallController::stopWaitHangUp() {
    m_waitTimer.reset();
    m_waitSeconds = 0;
}

void CallController::onWaitTick() {
    ++m_waitSeconds;
    // Example: with kNoAnswerSeconds at 60, ticks 1 to 59 return at once; on tick 60, if the call
    // is still unanswered, the cancel is sent and the call ends with "无人接听".
    if (m_waitSeconds < kNoAnswerSeconds || m_answered) return;
    stopWaitHangUp();
    send(IMCommand::call02_1CancelReq, CallSignalling::cancelBody());
    endLocal(QStringLiteral("无人接听"));
}

void CallController::startDurationTimer() {
    m_timerStarted = true;
    // The old timer is dropped first, so only one duration timer ticks at a time.
    m_durationTimer.reset();
    m_talkSeconds = 0;
    setDurationText(QStringLiteral("00:00"));
    setStatusText(QStringLiteral("00:00"));
    const QPointer<CallController> self(this);
    m_durationTimer = m_clock->every(1s, [self] {
        if (self) self->onDurationTick();
    });
}

void CallController::onDurationTick() {
    ++m_talkSeconds;
    setDurationText(formatDuration(m_talkSeconds));
    // The status line follows the duration only once answered; the duration text advances either
    // way.
    if (m_answered) setStatusText(m_durationText);
}

} // namespace kivo
