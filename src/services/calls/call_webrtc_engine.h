#pragma once

#include "services/calls/call_media_engine.h"
#include "services/calls/call_page.h"

#include <QJsonArray>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kivo {

class CallClock;
class RepeatingTimer;

// The desktop's media engine: WebRTC runs in the call page, loaded into a
// web engine page that is made when a call first needs it (never at start-
// up) and dropped by close(). Session steps evaluate calls of the page's
// `callBridge`; the page's messages come back as events.
//
// A step that starts before the page said "ready" waits for it. Any number
// of steps may wait at once: each runs once the page is ready, in the order
// they started, or fails alone after the readiness limit, or ends silently
// when close() cancels it.
class CallWebRTCEngine : public QObject, public CallMediaEngine {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReadyTimeout{8000};
    // A longer bridge message than this is no message of the call page.
    static constexpr qsizetype kMaxMessageChars = 1 << 20;

    // The product's page and the main loop's timers unless given others.
    explicit CallWebRTCEngine(CallPageFactory pageFactory = {}, CallClock* clock = nullptr,
                              QObject* parent = nullptr);
    ~CallWebRTCEngine() override;

    void setEventHandler(EventHandler handler) override;
    void close() override;
    void ensureWebView(bool forceReload) override;
    void attachWebViewIfNeeded() override;
    bool hasWebView() const override { return m_page != nullptr; }
    void setIceServers(const QJsonArray& servers) override { m_iceServers = servers; }
    void setVideo(bool video) override { m_video = video; }
    void setConnectedNotified(bool notified) override { m_connectedNotified = notified; }
    void startAsCaller() override;
    void startAsCallee(const QJsonObject& remoteOffer) override;
    void applyRemoteAnswer(const QJsonObject& answer) override;
    void addRemoteIce(const QJsonObject& candidate) override;

    // The page of the current session; null while there is none.
    CallPage* page() const { return m_page.get(); }
    bool isReady() const { return m_isReady; }
    qsizetype pendingScriptCount() const { return m_pendingJS.size(); }
    qsizetype waitingStepCount() const { return qsizetype(m_waiters.size()); }

    // Handles one message the page posted to "call", on the main thread.
    void receive(const QVariant& body);

    // The page's origin: "kivo.apiTarget" (else the built-in server), or
    // "https://localhost" when that is no http(s) URL with a host.
    static QUrl pageBaseURL();
    // The call page's document.
    static QString pageHtml();
    // The page made when no factory is given: one that fails to load (the
    // web engine's pages come from its module through the given factory).
    static std::unique_ptr<CallPage> productPage();

    // The bridge calls; every value goes in as JSON.
    static QString callerScript(const QJsonArray& iceServers, bool video);
    static QString calleeScript(const QJsonArray& iceServers, bool video, const QJsonObject& offer);
    static QString answerScript(const QJsonObject& answer);
    static QString iceScript(const QJsonObject& candidate);
    static QString closeScript();

Q_SIGNALS:
    // A page was made or dropped; views that show it follow.
    void pageChanged();

private:
    struct Waiter {
        quint64 id = 0;
        quint64 generation = 0;
        std::function<void()> step;
        std::unique_ptr<RepeatingTimer> timer;
    };

    void runSession(std::function<void()> step);
    void evaluate(const QString& script);
    void onReady();
    void onWaitTimedOut(quint64 waiterId);
    void decode(const QString& text);
    void emitEvent(const CallMediaEvent& event);
    void dropPage();

    EventHandler m_handler;
    CallPageFactory m_pageFactory;
    CallClock* m_clock = nullptr;

    std::unique_ptr<CallPage> m_page;
    quint64 m_pageSerial = 0;
    bool m_isReady = false;
    QStringList m_pendingJS;
    QJsonArray m_iceServers;
    bool m_video = false;
    bool m_connectedNotified = false;
    quint64 m_generation = 0;
    std::vector<Waiter> m_waiters;
    quint64 m_nextWaiterId = 0;
};

} // namespace kivo
