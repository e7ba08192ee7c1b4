/*
 * Drives a call's WebRTC session through a page made by the factory. ensureWebView makes and loads
 * the page, and the page's posted messages come back through receive and decode as CallMediaEvents
 * for the handler. Its "ready" message releases the session steps: runSession runs a step at once
 * when the page is ready, or parks it as a Waiter with a timer. onReady first replays the scripts
 * evaluate queued, then resumes the waiters in order. close bumps m_generation, clears the queue
 * and waiters and drops the page, so nothing of one session runs in the next; m_pageSerial does
 * the same for messages of a dropped page.
 */
#include "services/calls/call_webrtc_engine.h"

#include "config/app_config.h"
#include "platform/web_engine_graphics.h"
#include "platform/web_engine_start.h"
#include "services/calls/call_clock.h"
#include "services/calls/call_web_page.h"
#include "services/calls/unavailable_call_page.h"
#include "settings/user_defaults.h"
#include "util/log.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace kivo {

namespace {
// Used for both the log line and the failure event, so the two read the same.
const QString kTimeoutText = QStringLiteral("WebRTC 页面超时");

// Compact JSON of an object is also a valid JavaScript object literal, which is what lets the
// script builders below paste it in as an argument.
QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Builds the configuration argument, e.g. an empty array gives {"iceServers":[]}.
QString configurationText(const QJsonArray& iceServers) {
    return jsonText(QJsonObject{{QStringLiteral("iceServers"), iceServers}});
}

// runScript hands over an empty string when the wrapped script returned null, so only real error
// text is logged.
void logScriptError(const QString& error) {
    if (!error.isEmpty()) logLine(QStringLiteral("[webrtc] js error ") + error);
}
} // namespace

// An empty factory falls back to productPage and a null clock to the system clock, so a
// default-constructed engine still works.
CallWebRTCEngine::CallWebRTCEngine(CallPageFactory pageFactory, CallClock* clock, QObject* parent)
    : QObject(parent)
    , m_pageFactory(std::move(pageFactory))
    , m_clock(clock ? clock : &CallClock::system()) {
    if (!m_pageFactory) m_pageFactory = &CallWebRTCEngine::productPage;
}

// Returns an UnavailableCallPage carrying the reason when the engine cannot start; otherwise it
// prepares graphics first and makes the real page.
std::unique_ptr<CallPage> CallWebRTCEngine::productPage() {
    // Asked before any engine object exists: the engine ends the program
    // rather than fail when it cannot start.
    if (const auto problem = WebEngineStart::problem()) {
        logLine(QStringLiteral("[webrtc] no web engine: ") + *problem);
        return std::make_unique<UnavailableCallPage>(*problem);
    }
    WebEngineGraphics::prepare();
    return std::make_unique<CallWebPage>();
}

// Waiters go first, so no readiness timer fires into a half-destroyed engine. The page is moved
// out before pageChanged, so views see page() as null, and it is disconnected so it can post
// nothing back; it is destroyed at the end of this scope, not deferred.
CallWebRTCEngine::~CallWebRTCEngine() {
    m_waiters.clear();
    if (!m_page) return;
    // Views showing the page let go of it before it goes.
    const std::unique_ptr<CallPage> page = std::move(m_page);
    page->disconnect(this);
    Q_EMIT pageChanged();
}

void CallWebRTCEngine::setEventHandler(EventHandler handler) {
    m_handler = std::move(handler);
}

// Copying keeps the callable alive even if the handler replaces m_handler during the call.
void CallWebRTCEngine::emitEvent(const CallMediaEvent& event) {
    // The handler may replace itself while it runs.
    const EventHandler handler = m_handler;
    if (handler) handler(event);
}

// A bare host name without a scheme parses as a path with no host, and any scheme other than http
// or https is refused; both cases fall back to localhost.
QUrl CallWebRTCEngine::pageBaseURL() {
    const QString text = UserDefaults::stringValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                                                   QString::fromLatin1(AppConfig::kDefaultServer));
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1StringView("https") || scheme == QLatin1StringView("http")))
        return url;
    return QUrl(QStringLiteral("https://localhost"));
}

QString CallWebRTCEngine::pageHtml() {
    // Read once and kept for the process; a missing resource yields an empty string that is cached
    // too.
    static const QString html = [] {
        QFile file(QStringLiteral(":/calls/call_page.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return html;
}

// For example, an empty server list with video gives
// window.callBridge.startCaller({"iceServers":[]}, true) followed by a catch that reports the
// rejection through _err.
QString CallWebRTCEngine::callerScript(const QJsonArray& iceServers, bool video) {
    return QStringLiteral("window.callBridge.startCaller(") + configurationText(iceServers) +
           QStringLiteral(", ") + boolText(video) +
           QStringLiteral(").catch(function(e){window.callBridge._err(e)});");
}

QString CallWebRTCEngine::calleeScript(const QJsonArray& iceServers, bool video,
                                       const QJsonObject& offer) {
    return QStringLiteral("window.callBridge.startCallee(") + configurationText(iceServers) +
           QStringLiteral(", ") + boolText(video) + QStringLiteral(", ") + jsonText(offer) +
           QStringLiteral(").catch(function(e){window.callBridge._err(e)});");
}

QString CallWebRTCEngine::answerScript(const QJsonObject& answer) {
    return QStringLiteral("window.callBridge.applyAnswer(") + jsonText(answer) +
           QStringLiteral(").catch(function(e){window.callBridge._err(e)});");
}

QString CallWebRTCEngine::iceScript(const QJsonObject& candidate) {
    // A rejected candidate is swallowed silently, unlike the other calls, which report through
    // _err.
    return QStringLiteral("window.callBridge.addIce(") + jsonText(candidate) +
           QStringLiteral(").catch(function(e){});");
}

QString CallWebRTCEngine::closeScript() {
    // The guard makes this a no-op when the page never defined callBridge.
    return QStringLiteral("window.callBridge && window.callBridge.close();");
}

// With a page and no forceReload this only returns; forceReload drops the current page and builds
// a fresh one.
void CallWebRTCEngine::ensureWebView(bool forceReload) {
    if (m_page) {
        if (!forceReload) {
            attachWebViewIfNeeded();
            return;
        }
        dropPage();
        m_isReady = false;
    }
    m_page = m_pageFactory();
    // The serial tags this page's messages; once a newer page exists, the lambda below ignores
    // anything the old one still delivers.
    const quint64 serial = ++m_pageSerial;
    CallPage* page = m_page.get();
    // Messages continue on a later turn of the main loop, and only while
    // their page is still the current one: a late "ready" of a dropped page
    // must not open the next one's queue.
    connect(
        page, &CallPage::messagePosted, this,
        [this, serial](const QVariant& body) {
            if (m_page && serial == m_pageSerial) receive(body);
        },
        Qt::QueuedConnection);
    connect(page, &CallPage::loadFinished, this,
            [] { logLine(QStringLiteral("[webrtc] navigation finished")); });
    // This is how an UnavailableCallPage ends the call: its load fails and becomes a failed event.
    connect(page, &CallPage::loadFailed, this, [this](const QString& description) {
        logLine(QStringLiteral("[webrtc] nav fail ") + description);
        emitEvent(CallMediaEvent::failed(QStringLiteral("页面加载失败")));
    });
    // A new page is never ready until it posts its own "ready".
    m_isReady = false;
    Q_EMIT pageChanged();

    const QUrl base = pageBaseURL();
    logLine(QStringLiteral("[webrtc] load bridge base=") +
            (base.host().isEmpty() ? QStringLiteral("?") : base.host()) +
            QStringLiteral(" video=") + boolText(m_video));
    // Loaded only after the signals are connected, so a load failure reported later cannot be
    // missed.
    page->load(pageHtml(), base);
}

void CallWebRTCEngine::attachWebViewIfNeeded() {
    // The page runs without a view; the call panel's media host shows it
    // whenever the panel is on screen, following pageChanged.
}

// Requires m_page to be set. It is disconnected before stop, so nothing the stopped page emits
// reaches the engine.
void CallWebRTCEngine::dropPage() {
    std::unique_ptr<CallPage> page = std::move(m_page);
    page->disconnect(this);
    page->stop();
    Q_EMIT pageChanged();
    // Views let go of it on pageChanged; it goes once they have.
    page.release()->deleteLater();
}

void CallWebRTCEngine::close() {
    // The bump makes any step already pulled out by an onReady loop that is still running skip
    // itself.
    ++m_generation;
    m_isReady = false;
    // Scripts queued for this session are not replayed into the next page.
    m_pendingJS.clear();
    m_connectedNotified = false;
    // Waiting steps end silently: their timers go with them.
    std::vector<Waiter> cancelled = std::exchange(m_waiters, {});
    cancelled.clear();
    if (m_page) {
        m_page->runScript(closeScript(), {});
        dropPage();
    }
}

// The generation is captured before the page is made, so the waiter belongs to the session that
// asked for it.
void CallWebRTCEngine::runSession(std::function<void()> step) {
    const quint64 generation = m_generation;
    ensureWebView(false);
    attachWebViewIfNeeded();
    if (m_isReady) {
        step();
        return;
    }
    const quint64 id = ++m_nextWaiterId;
    Waiter waiter{id, generation, std::move(step), nullptr};
    // The timer repeats, but its first firing erases the waiter and the timer with it, so it
    // reports only once.
    waiter.timer = m_clock->every(kReadyTimeout, [this, id] { onWaitTimedOut(id); });
    m_waiters.push_back(std::move(waiter));
}

void CallWebRTCEngine::onWaitTimedOut(quint64 waiterId) {
    const auto it = std::find_if(m_waiters.begin(), m_waiters.end(),
                                 [waiterId](const Waiter& w) { return w.id == waiterId; });
    // The waiter is gone if it already resumed or was cancelled; either way nothing is reported.
    if (it == m_waiters.end() || m_isReady) return;
    m_waiters.erase(it);
    logLine(QStringLiteral("[webrtc] session error ") + kTimeoutText);
    emitEvent(CallMediaEvent::failed(kTimeoutText));
}

// Without a page the script is dropped; before "ready" it is queued and replayed in order by
// onReady.
void CallWebRTCEngine::evaluate(const QString& script) {
    if (!m_page) return;
    if (m_isReady)
        m_page->runScript(script, logScriptError);
    else
        m_pendingJS << script;
}

void CallWebRTCEngine::onReady() {
    logLine(QStringLiteral("[webrtc] ready"));
    m_isReady = true;
    // The queue is taken out before running, so it starts empty for whatever the scripts or later
    // steps add.
    const QStringList queued = std::exchange(m_pendingJS, {});
    for (const QString& script : queued)
        if (m_page) m_page->runScript(script, {});
    // The steps that waited go on after the queue, in the order they began;
    // one of them may end the session, and the rest then give up.
    std::vector<Waiter> resumed = std::exchange(m_waiters, {});
    for (Waiter& waiter : resumed) {
        // Timers are stopped even for skipped waiters, so none of them fires later.
        waiter.timer.reset();
        if (waiter.generation != m_generation) continue;
        waiter.step();
    }
}

void CallWebRTCEngine::startAsCaller() {
    // m_video and m_iceServers are read when the step runs, not when it starts, so settings made
    // while waiting for "ready" still apply.
    runSession([this] {
        logLine(QStringLiteral("[webrtc] startCaller video=") + boolText(m_video) +
                QStringLiteral(" ice=") + QString::number(m_iceServers.size()));
        evaluate(callerScript(m_iceServers, m_video));
    });
}

void CallWebRTCEngine::startAsCallee(const QJsonObject& remoteOffer) {
    runSession([this, remoteOffer] {
        // Checked inside the step, so an empty offer is reported only once the page is ready.
        if (remoteOffer.isEmpty()) {
            emitEvent(CallMediaEvent::failed(QStringLiteral("无效 Offer SDP")));
            return;
        }
        logLine(QStringLiteral("[webrtc] startCallee video=") + boolText(m_video));
        evaluate(calleeScript(m_iceServers, m_video, remoteOffer));
    });
}

void CallWebRTCEngine::applyRemoteAnswer(const QJsonObject& answer) {
    runSession([this, answer] {
        logLine(QStringLiteral("[webrtc] applyAnswer"));
        evaluate(answerScript(answer));
    });
}

void CallWebRTCEngine::addRemoteIce(const QJsonObject& candidate) {
    runSession([this, candidate] { evaluate(iceScript(candidate)); });
}

// Every accepted form is turned back into JSON text, so the size limit and parsing in decode apply
// to each one alike.
void CallWebRTCEngine::receive(const QVariant& body) {
    switch (body.typeId()) {
    case QMetaType::QString:
        decode(body.toString());
        return;
    case QMetaType::QVariantMap:
        decode(jsonText(QJsonObject::fromVariantMap(body.toMap())));
        return;
    case QMetaType::QJsonObject:
        decode(jsonText(body.toJsonObject()));
        return;
    default:
        logLine(QStringLiteral("[webrtc] unexpected message ") +
                QString::fromLatin1(body.isValid() ? body.typeName() : "null"));
    }
}

void CallWebRTCEngine::decode(const QString& text) {
    // The limit counts UTF-16 characters, 1048576 of them.
    if (text.size() > kMaxMessageChars) {
        logLine(QStringLiteral("[webrtc] bridge message too large size=%1").arg(text.size()));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        logLine(QStringLiteral("[webrtc] bad bridge json ") + text.left(120));
        return;
    }
    const QJsonObject message = document.object();
    const QJsonValue typeValue = message.value(QLatin1StringView("type"));
    // A missing or non-string type leaves this empty, and an empty or unknown type matches no
    // branch and is ignored.
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    const QJsonValue sdp = message.value(QLatin1StringView("sdp"));
    const QJsonValue messageValue = message.value(QLatin1StringView("message"));

    if (type == QLatin1StringView("ready")) {
        onReady();
    } else if (type == QLatin1StringView("offer") || type == QLatin1StringView("answer")) {
        // An offer or answer without an object sdp is dropped without an event.
        if (!sdp.isObject()) return;
        const bool offer = type == QLatin1StringView("offer");
        logLine(offer ? QStringLiteral("[webrtc] local offer ready")
                      : QStringLiteral("[webrtc] local answer ready"));
        emitEvent(offer ? CallMediaEvent::offer(sdp.toObject())
                        : CallMediaEvent::answer(sdp.toObject()));
    } else if (type == QLatin1StringView("ice")) {
        const QJsonValue candidate = message.value(QLatin1StringView("candidate"));
        // A candidate that is not an object still gives an ice event, with no value.
        emitEvent(CallMediaEvent::ice(candidate.isObject()
                                          ? std::optional<QJsonObject>(candidate.toObject())
                                          : std::nullopt));
    } else if (type == QLatin1StringView("connected")) {
        logLine(QStringLiteral("[webrtc] media connected"));
        // Repeated "connected" messages give one event per session; close or
        // setConnectedNotified(false) re-arms it.
        if (m_connectedNotified) return;
        m_connectedNotified = true;
        emitEvent(CallMediaEvent::connected());
    } else if (type == QLatin1StringView("error")) {
        const QString reason =
            messageValue.isString() ? messageValue.toString() : QStringLiteral("WebRTC 错误");
        logLine(QStringLiteral("[webrtc] error ") + reason);
        emitEvent(CallMediaEvent::failed(reason));
    } else if (type == QLatin1StringView("log")) {
        // A log message is both written locally and forwarded to the handler.
        const QString line = messageValue.isString() ? messageValue.toString() : QString();
        logLine(QStringLiteral("[webrtc:js] ") + line);
        emitEvent(CallMediaEvent::log(line));
    }
}

} // namespace kivo
