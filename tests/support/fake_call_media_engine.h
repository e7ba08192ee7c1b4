#pragma once

#include "services/calls/call_media_engine.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace kivo::test {

// A media engine without a web view. It records what the controller asks of
// it and, when negotiating, answers like a page would, one event-loop turn
// later: a caller's session yields an offer, two candidates and the end of
// gathering; a callee's session yields an answer and the same; an applied
// answer, or a callee's first remote candidate, connects. Events of a
// session that close() ended are dropped, as the real engine does.
class FakeCallMediaEngine : public CallMediaEngine {
public:
    // What a page's descriptions and candidates look like: an address and a
    // key, which must never reach the log.
    static QString secretSdp(const QString& side) {
        return QStringLiteral("v=0\r\no=- 4611 2 IN IP4 192.0.2.%1\r\na=ice-pwd:s3cretPwd%2\r\n")
            .arg(side == QLatin1StringView("offer") ? 10 : 20)
            .arg(side);
    }
    static QJsonObject candidate(int n) {
        return {
            {QStringLiteral("candidate"),
             QStringLiteral("candidate:%1 1 udp 2122260223 198.51.100.%1 5000%1 typ host").arg(n)},
            {QStringLiteral("sdpMid"), QStringLiteral("0")},
            {QStringLiteral("sdpMLineIndex"), 0}};
    }

    bool negotiate = true;
    QStringList calls;
    QJsonArray iceServers;
    bool video = false;
    bool connectedNotified = false;
    QList<QJsonObject> remoteOffers;
    QList<QJsonObject> remoteAnswers;
    QList<QJsonObject> remoteCandidates;

    void setEventHandler(EventHandler handler) override { m_handler = std::move(handler); }
    void close() override {
        ++m_generation;
        m_webView = false;
        calls << QStringLiteral("close");
    }
    void ensureWebView(bool forceReload) override {
        m_webView = true;
        calls << (forceReload ? QStringLiteral("ensureWebView(reload)")
                              : QStringLiteral("ensureWebView"));
    }
    void attachWebViewIfNeeded() override { calls << QStringLiteral("attach"); }
    bool hasWebView() const override { return m_webView; }
    void setIceServers(const QJsonArray& servers) override { iceServers = servers; }
    void setVideo(bool on) override { video = on; }
    void setConnectedNotified(bool notified) override { connectedNotified = notified; }

    void startAsCaller() override {
        calls << QStringLiteral("startAsCaller");
        if (!negotiate) return;
        const QJsonObject offer{{QStringLiteral("type"), QStringLiteral("offer")},
                                {QStringLiteral("sdp"), secretSdp(QStringLiteral("offer"))}};
        later(CallMediaEvent::offer(offer));
        gather();
    }
    void startAsCallee(const QJsonObject& remoteOffer) override {
        calls << QStringLiteral("startAsCallee");
        remoteOffers << remoteOffer;
        if (!negotiate) return;
        const QJsonObject answer{{QStringLiteral("type"), QStringLiteral("answer")},
                                 {QStringLiteral("sdp"), secretSdp(QStringLiteral("answer"))}};
        later(CallMediaEvent::answer(answer));
        gather();
        m_calleeWaitsForIce = true;
    }
    void applyRemoteAnswer(const QJsonObject& answer) override {
        calls << QStringLiteral("applyRemoteAnswer");
        remoteAnswers << answer;
        if (negotiate) later(CallMediaEvent::connected());
    }
    void addRemoteIce(const QJsonObject& remote) override {
        calls << QStringLiteral("addRemoteIce");
        remoteCandidates << remote;
        if (negotiate && m_calleeWaitsForIce) {
            m_calleeWaitsForIce = false;
            later(CallMediaEvent::connected());
        }
    }

    // Delivers an event now, as the page would.
    void emitEvent(const CallMediaEvent& event) {
        if (m_handler) m_handler(event);
    }

    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }

private:
    void gather() {
        later(CallMediaEvent::ice(candidate(1)));
        later(CallMediaEvent::ice(candidate(2)));
        later(CallMediaEvent::ice(std::nullopt));
    }
    void later(const CallMediaEvent& event) {
        const int generation = m_generation;
        QTimer::singleShot(0, &m_context, [this, generation, event] {
            if (generation == m_generation) emitEvent(event);
        });
    }

    EventHandler m_handler;
    QObject m_context; // queued events die with the engine
    bool m_webView = false;
    bool m_calleeWaitsForIce = false;
    int m_generation = 0;
};

} // namespace kivo::test
