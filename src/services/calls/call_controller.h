#pragma once

// The client's one voice or video call: its published state, its signalling
// over the IM connection and the media engine that carries it.
//
// Wiring. The store owns the controller, hands it every IM notice with a code
// from 800 to 899 through handleNotice (body unchanged, none when the frame
// had no JSON), starts outgoing calls with startOutgoing, and relays the
// change signals. The call panel follows isPresented (presentationRequested
// is emitted on every request, also when the value does not change) and
// calls accept, reject and hangupOrCancel.
//
// Notices are taken only for the call on screen: while no call is shown,
// every notice but an incoming invitation is ignored, and a notice whose
// readable id names another call than the current one is ignored and logged.
// Each call has a serial number; media work of an earlier call that finishes
// late gives up instead of opening the camera or microphone.

#include "network/im_command.h"
#include "services/calls/call_media_engine.h"
#include "services/calls/call_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kivo {

class CallAttention;
class CallClock;
class IMSocketClient;
class RepeatingTimer;

// What the controller takes from its surroundings; every member has a
// product default.
struct CallControllerEnvironment {
    CallClock* clock = nullptr; // the main event loop's timers when null
    // Where the ICE servers come from; must not throw. "/im/turnserver"
    // through the shared client when empty.
    std::function<QCoro::Task<QJsonArray>()> iceServerSource;
    CallAttention* attention = nullptr; // an incoming call rings silently when null
};

class CallController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(kivo::CallRole role READ role NOTIFY roleChanged)
    Q_PROPERTY(kivo::CallType callType READ callType NOTIFY callTypeChanged)
    Q_PROPERTY(std::optional<kivo::CallPeerInfo> peer READ peer NOTIFY peerChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(std::optional<QString> callId READ callId NOTIFY callIdChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool answered READ answered NOTIFY answeredChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationTextChanged)
    Q_PROPERTY(QJsonArray iceServers READ iceServers NOTIFY iceServersChanged)

public:
    // How a command leaves: the IM connection's send, or a test's recorder.
    using SendFunction = std::function<void(IMCommand, const std::optional<QJsonObject>&)>;
    using ICEServerSource = std::function<QCoro::Task<QJsonArray>()>;

    static constexpr int kNoAnswerSeconds = 60;
    // How long a fetched ICE-server list is used for later calls; a call
    // uses the list fetched for it (or a fresh one) throughout. An empty
    // answer (none, or a failed request) is asked again sooner.
    static constexpr std::chrono::milliseconds kIceServersFreshFor = std::chrono::minutes(10);
    static constexpr std::chrono::milliseconds kEmptyIceServersFreshFor = std::chrono::seconds(30);

    // Sends through the IM connection for as long as it lives. A null engine
    // stands for a desktop without media: the call's signalling still runs.
    CallController(IMSocketClient* socket, std::unique_ptr<CallMediaEngine> engine,
                   CallControllerEnvironment environment = {}, QObject* parent = nullptr);
    ~CallController() override;

    // Replaces the send function; nothing is sent while it is empty.
    void bind(SendFunction send);

    CallMediaEngine& engine() const { return *m_engine; }
    // Installs the desktop's engine once the application can make one (the
    // web view lives above this layer). Only while no call is shown; the
    // old engine is closed and dropped.
    void setMediaEngine(std::unique_ptr<CallMediaEngine> engine);

    bool isPresented() const { return m_isPresented; }
    CallRole role() const { return m_role; }
    CallType callType() const { return m_callType; }
    const std::optional<CallPeerInfo>& peer() const { return m_peer; }
    const QString& statusText() const { return m_statusText; }
    const std::optional<QString>& callId() const { return m_callId; }
    bool connected() const { return m_connected; }
    bool answered() const { return m_answered; }
    const QString& durationText() const { return m_durationText; }
    const QJsonArray& iceServers() const { return m_iceServers; }
    // Counts the calls shown so far; a new call and the end of one each move
    // it on.
    quint64 callSerial() const { return m_serial; }

    // "mm:ss" of a talk time; minutes do not wrap at 60.
    static QString formatDuration(qint64 seconds);

    // Starts an outgoing call; does nothing while a call is shown.
    void startOutgoing(qint64 touid, const QString& nick, const std::optional<QString>& avatar,
                       CallType type);

    // The store's entry for every IM notice with a code from 800 to 899.
    void handleNotice(IMCommand command, const std::optional<QJsonObject>& body);

    // The handlers of the single notices, also reachable through handleNotice.
    void handleIncoming(const std::optional<QJsonObject>& body);     // 801
    void handleReplyNtf(const std::optional<QJsonObject>& body);     // 803
    void handleOfferSdpNtf(const std::optional<QJsonObject>& body);  // 805
    void handleAnswerSdpNtf(const std::optional<QJsonObject>& body); // 807
    void handleOfferIceNtf(const std::optional<QJsonObject>& body);  // 809
    void handleAnswerIceNtf(const std::optional<QJsonObject>& body); // 811
    void handleRingback(const std::optional<QJsonObject>& body);     // 816
    // 813 with "通话已结束" and 815 with "对方已取消".
    void handleCancelOrEnd(const QString& reason, const std::optional<QJsonObject>& body);
    void handleCallRespNtf(const std::optional<QJsonObject>& body); // 888

    // The call panel's operations.
    void accept();
    void reject();
    void hangupOrCancel();

Q_SIGNALS:
    void isPresentedChanged();
    void roleChanged();
    void callTypeChanged();
    void peerChanged();
    void statusTextChanged();
    void callIdChanged();
    void connectedChanged();
    void answeredChanged();
    void durationTextChanged();
    void iceServersChanged();
    // Asks the call panel presenter to show (true) or hide (false) the panel;
    // emitted on every request, also when isPresented already has the value.
    void presentationRequested(bool presented);

private:
    void send(IMCommand command, const QJsonObject& body);
    void connectEngine();
    void handleWebRTC(const CallMediaEvent& event);
    void handleMediaFailure(const QString& message);
    void handleCancelOrEnd(int code, const QString& reason, const std::optional<QJsonObject>& body);
    // Whether a notice belongs to the call on screen.
    bool admitsNotice(int code, const std::optional<QJsonObject>& body);
    void adoptCallId(const std::optional<QJsonObject>& body);

    void setPresented(bool presented);
    void setRole(CallRole role);
    void setCallType(CallType type);
    void setPeer(const std::optional<CallPeerInfo>& peer);
    void setStatusText(const QString& text);
    void setCallId(const std::optional<QString>& id);
    void setConnected(bool connected);
    void setAnswered(bool answered);
    void setDurationText(const QString& text);
    void setIceServers(const QJsonArray& servers);

    void resetMediaFlags();
    void markAnsweredUI();
    void onPeerAccepted();
    void endLocal(const QString& reason);
    void startWaitHangUp();
    void stopWaitHangUp();
    void startDurationTimer();
    void onWaitTick();
    void onDurationTick();
    void prepareEngine();
    // Whether media work started for call `serial` may still touch the engine.
    bool isCurrentCall(quint64 serial) const;
    // Whether the ICE-server list may serve the current call without asking
    // the server again.
    bool iceServersFresh() const;

    static QCoro::Task<> ensureIceServers(QPointer<CallController> self);
    static QCoro::Task<> warmUpMedia(QPointer<CallController> self, quint64 serial);
    static QCoro::Task<> beginCallerMedia(QPointer<CallController> self, quint64 serial);
    static QCoro::Task<> handleOffer(QPointer<CallController> self, quint64 serial,
                                     QJsonObject offer);

    // Published state.
    bool m_isPresented = false;
    CallRole m_role = CallRole::caller;
    CallType m_callType = CallType::audio;
    std::optional<CallPeerInfo> m_peer;
    QString m_statusText = QStringLiteral("呼叫中…");
    std::optional<QString> m_callId;
    bool m_connected = false;
    bool m_answered = false;
    QString m_durationText = QStringLiteral("00:00");
    QJsonArray m_iceServers;
    // When and for which call the list was fetched; the fetch in flight, for
    // others who need the list meanwhile.
    std::optional<std::chrono::milliseconds> m_iceFetchedAt;
    quint64 m_iceFetchedFor = 0;
    std::unique_ptr<QPromise<void>> m_iceFetch;

    std::unique_ptr<CallMediaEngine> m_engine;
    SendFunction m_send;
    CallClock* m_clock = nullptr;
    ICEServerSource m_iceServerSource;
    CallAttention* m_attention = nullptr;

    std::unique_ptr<RepeatingTimer> m_durationTimer;
    std::unique_ptr<RepeatingTimer> m_waitTimer;
    int m_waitSeconds = 0;
    qint64 m_talkSeconds = 0;
    bool m_offerSent = false;
    bool m_isOfferIce = true;
    bool m_timerStarted = false;
    quint64 m_serial = 0;
    // Counts the server's call notices, so that a warm-up can wait for a
    // storm of them to pass.
    quint64 m_noticesSeen = 0;
};

} // namespace kivo
