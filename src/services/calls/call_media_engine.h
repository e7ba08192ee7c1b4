#pragma once

// The media side of a call as the call controller sees it. The product's
// engine runs WebRTC in a web view; the controller only drives it through
// this interface, so that it runs (and is tested) without one.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// One event of the engine, delivered on the main thread.
struct CallMediaEvent {
    enum class Kind {
        offer,     // a local SDP offer is ready: sdp
        answer,    // a local SDP answer is ready: sdp
        ice,       // a local candidate, or the end of gathering without one
        failed,    // the media cannot be set up: message
        log,       // a diagnostic of the page: message
        connected, // the media flows
    };

    Kind kind = Kind::log;
    QJsonObject sdp;
    std::optional<QJsonObject> candidate;
    QString message;

    static CallMediaEvent offer(const QJsonObject& sdp) { return {Kind::offer, sdp, {}, {}}; }
    static CallMediaEvent answer(const QJsonObject& sdp) { return {Kind::answer, sdp, {}, {}}; }
    static CallMediaEvent ice(const std::optional<QJsonObject>& candidate) {
        return {Kind::ice, {}, candidate, {}};
    }
    static CallMediaEvent failed(const QString& message) { return {Kind::failed, {}, {}, message}; }
    static CallMediaEvent log(const QString& message) { return {Kind::log, {}, {}, message}; }
    static CallMediaEvent connected() { return {Kind::connected, {}, {}, {}}; }
};

// Serves one call after another: close() ends a call's session, and the next
// call starts a fresh one. Every operation runs on the main thread and
// returns at once; the work that waits (loading the page, the page's
// answers) reports back through the event handler.
class CallMediaEngine {
public:
    using EventHandler = std::function<void(const CallMediaEvent&)>;

    virtual ~CallMediaEngine() = default;

    // Where events go; replaces an earlier handler.
    virtual void setEventHandler(EventHandler handler) = 0;

    // Ends the current session and drops the web view.
    virtual void close() = 0;
    // Makes sure a web view exists and loads the call page into a new one;
    // with forceReload an existing one is replaced.
    virtual void ensureWebView(bool forceReload) = 0;
    // Puts the web view into the engine's host view when it is elsewhere.
    virtual void attachWebViewIfNeeded() = 0;
    virtual bool hasWebView() const = 0;

    // What the next session uses.
    virtual void setIceServers(const QJsonArray& servers) = 0;
    virtual void setVideo(bool video) = 0;
    // Whether `connected` already went out for this session.
    virtual void setConnectedNotified(bool notified) = 0;

    // The caller's session: the page makes an offer.
    virtual void startAsCaller() = 0;
    // The callee's session with the remote offer: the page makes an answer.
    virtual void startAsCallee(const QJsonObject& remoteOffer) = 0;
    virtual void applyRemoteAnswer(const QJsonObject& answer) = 0;
    virtual void addRemoteIce(const QJsonObject& candidate) = 0;
};

} // namespace kivo
