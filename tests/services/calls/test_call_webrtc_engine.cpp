// The WebRTC engine's own rules (readiness, queueing, several waiting steps,
// the readiness limit, the bridge messages, the scripts it sends) against a
// scripted stand-in for the web page, so they run without a browser.

#include "config/app_config.h"
#include "services/calls/call_web_page.h"
#include "services/calls/call_webrtc_engine.h"
#include "settings/user_defaults.h"
#include "support/log_capture.h"
#include "support/manual_call_clock.h"
#include "support/test_env.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

using namespace kivo;
using namespace std::chrono_literals;
using kivo::test::LogCapture;
using kivo::test::ManualCallClock;

namespace {

// A page that records what the engine asks of it and posts what it is told.
class FakeCallPage : public CallPage {
public:
    // The last document passed to load.
    QString html;
    // The base URL passed to load; pageOrigin compares it with pageBaseURL.
    QUrl baseUrl;
    // Every script run, in the order they were asked for.
    QStringList scripts;
    bool stopped = false;
    QString scriptError; // what every script reports

    void load(const QString& document, const QUrl& base) override {
        html = document;
        baseUrl = base;
    }
    // Calls done at once with scriptError, so the engine sees the result before runScript returns.
    void runScript(const QString& script, ScriptDone done) override {
        scripts << script;
        if (done) done(scriptError);
    }
    // Lets closeCancelsEveryWaitingStepSilently check that close stopped the old page.
    void stop() override { stopped = true; }

    // Emits as if the page's bridge had posted a message, so the message travels through the
    // engine's connection to the page, unlike a direct call to receive.
    void post(const QVariant& body) { Q_EMIT messagePosted(body); }
    // Emits a load failure with the given reason, as a real page would after a failed navigation.
    void failLoad(const QString& why) { Q_EMIT loadFailed(why); }
};

// Compact JSON text, the form that the engine's scripts embed and that bridge messages arrive in.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A bridge message carrying only a type, such as ready or connected.
QString message(const QString& type) {
    return json({{QStringLiteral("type"), type}});
}

// The offer, answer and candidate fixtures that steps carry and that expected scripts embed.
const QJsonObject kOffer{{QStringLiteral("type"), QStringLiteral("offer")},
                         {QStringLiteral("sdp"), QStringLiteral("v=0\r\n")}};
const QJsonObject kCandidateA{{QStringLiteral("candidate"), QStringLiteral("candidate:1")},
                              {QStringLiteral("sdpMid"), QStringLiteral("0")}};
const QJsonObject kCandidateB{{QStringLiteral("candidate"), QStringLiteral("candidate:2")},
                              {QStringLiteral("sdpMid"), QStringLiteral("0")}};

} // namespace

class TestCallWebRTCEngine : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    // The manual clock handed to the engine, so wait limits fire only when a test calls advance.
    ManualCallClock m_clock;
    std::unique_ptr<CallWebRTCEngine> m_engine;
    // QPointer, so a test can see when the engine deletes a page; page() then returns null if the
    // latest page is gone.
    QList<QPointer<FakeCallPage>> m_pages;
    QList<CallMediaEvent> m_events;

    FakeCallPage* page() const { return m_pages.isEmpty() ? nullptr : m_pages.last().data(); }
    QList<CallMediaEvent> eventsOf(CallMediaEvent::Kind kind) const {
        QList<CallMediaEvent> found;
        for (const auto& event : m_events)
            if (event.kind == kind) found << event;
        return found;
    }
    // Feeds a ready message straight to the engine, bypassing any page.
    void ready() { m_engine->receive(message(QStringLiteral("ready"))); }

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        m_clock = ManualCallClock();
        m_pages.clear();
        m_events.clear();
        // The factory records each page it makes, which lets tests count pages and reach the
        // current one.
        m_engine = std::make_unique<CallWebRTCEngine>(
            [this] {
                auto page = std::make_unique<FakeCallPage>();
                m_pages << page.get();
                return page;
            },
            &m_clock);
        m_engine->setEventHandler([this](const CallMediaEvent& event) { m_events << event; });
        // One ICE server, the same as iceServers() below, so tests can rebuild the expected
        // scripts.
        m_engine->setIceServers(
            QJsonArray{QJsonObject{{QStringLiteral("urls"), QStringLiteral("stun:s.example")}}});
    }

    void cleanup() { m_engine.reset(); }

    // The engine makes its page lazily. The first step that needs one creates it and emits
    // pageChanged once, and later steps reuse it.
    void noPageUntilAStepNeedsOne() {
        QVERIFY(!m_engine->hasWebView());
        QVERIFY(m_pages.isEmpty());
        QSignalSpy changed(m_engine.get(), &CallWebRTCEngine::pageChanged);
        LogCapture log;
        m_engine->setVideo(true);
        m_engine->startAsCaller();
        QVERIFY(m_engine->hasWebView());
        QCOMPARE(m_pages.size(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(page()->html.contains(QStringLiteral("callBridge")));
        // The load log line names the page base host and the video flag set before the start.
        QVERIFY(log.contains(QStringLiteral("[webrtc] load bridge base=im.kivo.chat video=true")));
        // A second step reuses the page.
        m_engine->addRemoteIce(kCandidateA);
        QCOMPARE(m_pages.size(), 1);
    }

    // Before ready, the step is queued and no script runs. Ready runs it, and no timer is left
    // running afterwards, so the step's wait limit was cancelled.
    void stepWaitsForReadyAndRunsAfterTheQueue() {
        LogCapture log;
        m_engine->startAsCaller();
        QCOMPARE(m_engine->waitingStepCount(), 1);
        QVERIFY(page()->scripts.isEmpty());
        ready();
        QVERIFY(m_engine->isReady());
        QCOMPARE(m_engine->waitingStepCount(), 0);
        QCOMPARE(page()->scripts, QStringList{CallWebRTCEngine::callerScript(iceServers(), false)});
        QVERIFY(log.contains(QStringLiteral("[webrtc] ready")));
        // ice=1 is the number of ICE servers set in init.
        QVERIFY(log.contains(QStringLiteral("[webrtc] startCaller video=false ice=1")));
        QCOMPARE(m_clock.runningTimers(), 0);
    }

    // Three queued steps run, in the order they were asked for, once ready arrives.
    void severalWaitingStepsAllRunInOrder() {
        m_engine->startAsCallee(kOffer);
        m_engine->addRemoteIce(kCandidateA);
        m_engine->addRemoteIce(kCandidateB);
        QCOMPARE(m_engine->waitingStepCount(), 3);
        ready();
        QCOMPARE(page()->scripts,
                 (QStringList{CallWebRTCEngine::calleeScript(iceServers(), false, kOffer),
                              CallWebRTCEngine::iceScript(kCandidateA),
                              CallWebRTCEngine::iceScript(kCandidateB)}));
        QVERIFY(eventsOf(CallMediaEvent::Kind::failed).isEmpty());
    }

    // ensureWebView makes the page without queueing a step; once the page is ready, a step runs at
    // once.
    void stepWhileReadyRunsAtOnce() {
        m_engine->ensureWebView(false);
        ready();
        LogCapture log;
        m_engine->applyRemoteAnswer(kOffer);
        QCOMPARE(m_engine->waitingStepCount(), 0);
        QCOMPARE(page()->scripts, QStringList{CallWebRTCEngine::answerScript(kOffer)});
        QVERIFY(log.contains(QStringLiteral("[webrtc] applyAnswer")));
    }

    // Each queued step has its own 8 s limit from when it was queued. The caller step queued at 0
    // s fails at 8 s, and the ice step queued at 3 s has failed by 11 s, while the first failure
    // leaves it queued.
    void eachWaitingStepTimesOutOnItsOwn() {
        LogCapture log;
        m_engine->startAsCaller();
        m_clock.advance(3s);
        m_engine->addRemoteIce(kCandidateA);
        m_clock.advance(4999ms);
        QVERIFY(m_events.isEmpty());
        m_clock.advance(1ms);
        // Each expiry is a separate failed event with the text WebRTC 页面超时, plus a session error
        // log line.
        QCOMPARE(eventsOf(CallMediaEvent::Kind::failed).size(), 1);
        QCOMPARE(m_events.first().message, QStringLiteral("WebRTC 页面超时"));
        QVERIFY(log.contains(QStringLiteral("[webrtc] session error WebRTC 页面超时")));
        QCOMPARE(m_engine->waitingStepCount(), 1);
        m_clock.advance(3s);
        QCOMPARE(eventsOf(CallMediaEvent::Kind::failed).size(), 2);
        QCOMPARE(m_engine->waitingStepCount(), 0);
        QCOMPARE(m_clock.runningTimers(), 0);
        // A "ready" after the limit runs none of the steps that gave up.
        ready();
        QVERIFY(page()->scripts.isEmpty());
    }

    // close drops every queued step without failed events, runs closeScript on the page even
    // though it never became ready, then stops the page and emits pageChanged.
    void closeCancelsEveryWaitingStepSilently() {
        LogCapture log;
        // Set before close, so the later connected event shows that close cleared the flag.
        m_engine->setConnectedNotified(true);
        m_engine->startAsCaller();
        m_engine->addRemoteIce(kCandidateA);
        QPointer<FakeCallPage> old = page();
        QSignalSpy changed(m_engine.get(), &CallWebRTCEngine::pageChanged);
        m_engine->close();
        QVERIFY(!m_engine->hasWebView());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_engine->waitingStepCount(), 0);
        QVERIFY(old && old->stopped);
        QCOMPARE(old->scripts, QStringList{CallWebRTCEngine::closeScript()});
        // No wait limit outlives close: 20 s later there are still no events.
        m_clock.advance(20s);
        QVERIFY(m_events.isEmpty());
        QVERIFY(!log.anyStartsWith(QStringLiteral("[webrtc] session error")));
        // The page goes on a later turn; its late messages are dropped.
        old->post(message(QStringLiteral("ready")));
        // QTRY_VERIFY runs the event loop until the old page is deleted and the QPointer clears.
        QTRY_VERIFY(!old);
        QVERIFY(!m_engine->isReady());
        QVERIFY(!log.contains(QStringLiteral("[webrtc] ready")));

        // The next call makes a fresh page; connected was cleared by close.
        m_engine->startAsCaller();
        QCOMPARE(m_pages.size(), 2);
        // A ready posted through the new page's own signal is accepted.
        page()->post(message(QStringLiteral("ready")));
        QTRY_VERIFY(m_engine->isReady());
        m_engine->receive(message(QStringLiteral("connected")));
        QCOMPARE(eventsOf(CallMediaEvent::Kind::connected).size(), 1);
    }

    // ensureWebView(false) keeps an existing page. true makes a new one, and readiness stays
    // cleared until the new page says ready.
    void forceReloadReplacesThePage() {
        m_engine->ensureWebView(false);
        ready();
        m_engine->ensureWebView(false);
        QCOMPARE(m_pages.size(), 1);
        m_engine->ensureWebView(true);
        QCOMPARE(m_pages.size(), 2);
        QVERIFY(!m_engine->isReady());
    }

    // Each row gives a bridge message body, the one expected event as kind:detail, and the
    // expected log line. For offer and answer the detail is the sdp text; for ice it is the
    // candidate text, or none.
    void pageMessages_data() {
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("event"); // kind:detail, empty for none
        QTest::addColumn<QString>("logLine");

        const QJsonObject sdp{{QStringLiteral("type"), QStringLiteral("offer")},
                              {QStringLiteral("sdp"), QStringLiteral("v=0")}};
        auto text = [](const QJsonObject& o) { return QVariant(json(o)); };
        QTest::newRow("offer") << text({{"type", "offer"}, {"sdp", sdp}}) << "offer:v=0"
                               << "[webrtc] local offer ready";
        QTest::newRow("answer") << text({{"type", "answer"}, {"sdp", sdp}}) << "answer:v=0"
                                << "[webrtc] local answer ready";
        // An sdp that is plain text rather than an object is dropped, with no event and no log
        // line.
        QTest::newRow("offer without object") << text({{"type", "offer"}, {"sdp", "v=0"}}) << ""
                                              << "";
        QTest::newRow("ice") << text({{"type", "ice"}, {"candidate", kCandidateA}})
                             << "ice:candidate:1"
                             << "";
        // A null, missing or non-object candidate still gives an ice event, one with no candidate.
        QTest::newRow("ice null") << text({{"type", "ice"}, {"candidate", QJsonValue()}})
                                  << "ice:none"
                                  << "";
        QTest::newRow("ice missing") << text({{"type", "ice"}}) << "ice:none"
                                     << "";
        QTest::newRow("ice not an object")
            << text({{"type", "ice"}, {"candidate", 3}}) << "ice:none"
            << "";
        QTest::newRow("error") << text({{"type", "error"}, {"message", "ICE failed"}})
                               << "failed:ICE failed"
                               << "[webrtc] error ICE failed";
        // A missing message text falls back to WebRTC 错误.
        QTest::newRow("error without message") << text({{"type", "error"}}) << "failed:WebRTC 错误"
                                               << "[webrtc] error WebRTC 错误";
        QTest::newRow("log") << text({{"type", "log"}, {"message", "ice=checking"}})
                             << "log:ice=checking"
                             << "[webrtc:js] ice=checking";
        // A log message without text still gives a log event with empty detail, and a bare
        // [webrtc:js] line.
        QTest::newRow("log without message") << text({{"type", "log"}}) << "log:"
                                             << "[webrtc:js] ";
        QTest::newRow("unknown type") << text({{"type", "dance"}}) << ""
                                      << "";
        // Unknown types and types that are not text are ignored without a log line.
        QTest::newRow("type not text") << text({{"type", 7}}) << ""
                                       << "";
        // Bodies may arrive as a map as well as JSON text.
        QTest::newRow("map body") << QVariant(QVariantMap{{"type", "log"}, {"message", "m"}})
                                  << "log:m"
                                  << "[webrtc:js] m";
        // Unparseable text is logged cut to its first 120 characters: the [ followed by 119 x
        // characters.
        const QString bad = QStringLiteral("[") + QString(200, u'x');
        QTest::newRow("bad json") << QVariant(bad) << ""
                                  << QStringLiteral("[webrtc] bad bridge json ") + bad.left(120);
        // JSON that is valid but not an object also counts as bad bridge JSON.
        QTest::newRow("array json") << QVariant(QStringLiteral("[1,2]")) << ""
                                    << "[webrtc] bad bridge json [1,2]";
        // Other variant types log only their type name, here double.
        QTest::newRow("number body") << QVariant(42.0) << ""
                                     << "[webrtc] unexpected message double";
        // A body longer than kMaxMessageChars gives no event; the only log line it may leave is
        // the too-large notice allowed below.
        QTest::newRow("huge body")
            << QVariant(QStringLiteral("{\"type\":\"log\",\"message\":\"") +
                        QString(CallWebRTCEngine::kMaxMessageChars, u'a') + QStringLiteral("\"}"))
            << ""
            << "";
    }
    void pageMessages() {
        QFETCH(QVariant, body);
        QFETCH(QString, event);
        QFETCH(QString, logLine);
        LogCapture log;
        m_engine->receive(body);
        // An empty event column means no event at all.
        if (event.isEmpty()) {
            QVERIFY(m_events.isEmpty());
        } else {
            QCOMPARE(m_events.size(), 1);
            const CallMediaEvent& got = m_events.first();
            // kind:detail splits at the first colon only, so a detail such as candidate:1 keeps
            // its own colon.
            const QString kind = event.section(u':', 0, 0);
            const QString detail = event.section(u':', 1);
            switch (got.kind) {
            case CallMediaEvent::Kind::offer:
                QCOMPARE(kind, QStringLiteral("offer"));
                QCOMPARE(got.sdp.value(QStringLiteral("sdp")).toString(), detail);
                break;
            case CallMediaEvent::Kind::answer:
                QCOMPARE(kind, QStringLiteral("answer"));
                QCOMPARE(got.sdp.value(QStringLiteral("sdp")).toString(), detail);
                break;
            case CallMediaEvent::Kind::ice:
                QCOMPARE(kind, QStringLiteral("ice"));
                QCOMPARE(got.candidate
                             ? got.candidate->value(QStringLiteral("candidate")).toString()
                             : QStringLiteral("none"),
                         detail);
                break;
            case CallMediaEvent::Kind::failed:
                QCOMPARE(kind, QStringLiteral("failed"));
                QCOMPARE(got.message, detail);
                break;
            case CallMediaEvent::Kind::log:
                QCOMPARE(kind, QStringLiteral("log"));
                QCOMPARE(got.message, detail);
                break;
            case CallMediaEvent::Kind::connected:
                QFAIL("unexpected connected");
            }
        }
        // With no expected log line, any [webrtc line present must be the too-large notice.
        if (logLine.isEmpty())
            QVERIFY2(!log.anyStartsWith(QStringLiteral("[webrtc")) ||
                         log.anyStartsWith(QStringLiteral("[webrtc] bridge message too large")),
                     qPrintable(log.lines().join(u'\n')));
        else
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(u'\n')));
    }

    // connected is passed on once per session, until setConnectedNotified(false) clears the flag,
    // though every connected message is logged.
    void connectedGoesOutOncePerSession() {
        LogCapture log;
        for (int i = 0; i < 3; ++i)
            m_engine->receive(message(QStringLiteral("connected")));
        QCOMPARE(eventsOf(CallMediaEvent::Kind::connected).size(), 1);
        QCOMPARE(log.lines().count(QStringLiteral("[webrtc] media connected")), 3);
        m_engine->setConnectedNotified(false);
        m_engine->receive(message(QStringLiteral("connected")));
        QCOMPARE(eventsOf(CallMediaEvent::Kind::connected).size(), 2);
    }

    // An empty offer fails when its step runs at ready, with 无效 Offer SDP, and no script is sent.
    void emptyOfferFails() {
        m_engine->startAsCallee(QJsonObject());
        ready();
        QCOMPARE(eventsOf(CallMediaEvent::Kind::failed).size(), 1);
        QCOMPARE(m_events.first().message, QStringLiteral("无效 Offer SDP"));
        QVERIFY(page()->scripts.isEmpty());
    }

    // A script error reported through runScript's callback is logged as a js error but raises no
    // failed event.
    void scriptErrorsAreOnlyLogged() {
        m_engine->ensureWebView(false);
        ready();
        page()->scriptError = QStringLiteral("callBridge is not defined");
        LogCapture log;
        m_engine->addRemoteIce(kCandidateA);
        QVERIFY(log.contains(QStringLiteral("[webrtc] js error callBridge is not defined")));
        QVERIFY(m_events.isEmpty());
    }

    // A load failure becomes one failed event with 页面加载失败; the page's own reason goes only to the
    // log.
    void loadFailureReportsTheFailure() {
        LogCapture log;
        m_engine->startAsCaller();
        page()->failLoad(QStringLiteral("net::ERR_FAILED"));
        QCOMPARE(eventsOf(CallMediaEvent::Kind::failed).size(), 1);
        QCOMPARE(m_events.first().message, QStringLiteral("页面加载失败"));
        QVERIFY(log.contains(QStringLiteral("[webrtc] nav fail net::ERR_FAILED")));
    }

    void scriptsCarryValuesAsJson() {
        // Page text that tries to end the call and run its own code stays
        // inside a JSON string.
        const QJsonObject hostile{
            {QStringLiteral("type"), QStringLiteral("answer")},
            {QStringLiteral("sdp"), QStringLiteral("\"});alert(1);//</script>\u2028")}};
        // Values are embedded as compact JSON text. Cutting the prefix and the suffix back off
        // leaves text that parses to the same object, quotes and line separator included.
        const QString prefix = QStringLiteral("window.callBridge.applyAnswer(");
        const QString suffix = QStringLiteral(").catch(function(e){window.callBridge._err(e)});");
        const QString script = CallWebRTCEngine::answerScript(hostile);
        QCOMPARE(script, prefix + json(hostile) + suffix);
        const QString argument =
            script.mid(prefix.size(), script.size() - prefix.size() - suffix.size());
        QCOMPARE(QJsonDocument::fromJson(argument.toUtf8()).object(), hostile);

        // Quotes inside ICE credentials go through the same JSON encoding, and the video flag is
        // written as a bare true or false.
        const QJsonArray servers{
            QJsonObject{{QStringLiteral("urls"), QStringLiteral("turn:t")},
                        {QStringLiteral("username"), QStringLiteral("a'b\"c")}}};
        QCOMPARE(CallWebRTCEngine::callerScript(servers, true),
                 QStringLiteral("window.callBridge.startCaller(") +
                     json({{QStringLiteral("iceServers"), servers}}) +
                     QStringLiteral(", true).catch(function(e){window.callBridge._err(e)});"));
        // An empty server list still gives an iceServers key with an empty array, followed by the
        // video flag and the offer.
        QCOMPARE(CallWebRTCEngine::calleeScript({}, false, kOffer),
                 QStringLiteral("window.callBridge.startCallee({\"iceServers\":[]}, false, ") +
                     json(kOffer) +
                     QStringLiteral(").catch(function(e){window.callBridge._err(e)});"));
        // addIce's failures end in an empty catch, while the other scripts pass errors to _err.
        QCOMPARE(CallWebRTCEngine::iceScript(kCandidateA),
                 QStringLiteral("window.callBridge.addIce(") + json(kCandidateA) +
                     QStringLiteral(").catch(function(e){});"));
    }

    void pageOrigin_data() {
        QTest::addColumn<QString>("setting"); // empty: not set
        QTest::addColumn<QUrl>("base");
        QTest::newRow("unset") << QString() << QUrl(QString::fromLatin1(AppConfig::kDefaultServer));
        QTest::newRow("server") << "http://127.0.0.1:8123" << QUrl("http://127.0.0.1:8123");
        QTest::newRow("not a url") << "not a url" << QUrl("https://localhost");
        QTest::newRow("no host") << "https://" << QUrl("https://localhost");
        QTest::newRow("other scheme") << "file:///etc" << QUrl("https://localhost");
    }
    void pageOrigin() {
        QFETCH(QString, setting);
        QFETCH(QUrl, base);
        if (!setting.isEmpty())
            UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey), setting);
        QCOMPARE(CallWebRTCEngine::pageBaseURL(), base);
        m_engine->ensureWebView(false);
        QCOMPARE(page()->baseUrl, base);
    }

    // grants allows only microphone and camera capture, and only when the scheme, host and port
    // match the page's base. Host case and an explicit port 443 make no difference.
    void onlyThePagesOwnOriginMayCapture_data() {
        QTest::addColumn<QUrl>("requester");
        QTest::addColumn<int>("feature");
        QTest::addColumn<bool>("granted");
        const QUrl own(QStringLiteral("https://im.kivo.chat"));
        QTest::newRow("camera and microphone")
            << own << int(QWebEnginePage::MediaAudioVideoCapture) << true;
        QTest::newRow("microphone") << own << int(QWebEnginePage::MediaAudioCapture) << true;
        QTest::newRow("camera") << QUrl(QStringLiteral("https://IM.kivo.chat:443/"))
                                << int(QWebEnginePage::MediaVideoCapture) << true;
        QTest::newRow("screen") << own << int(QWebEnginePage::DesktopVideoCapture) << false;
        QTest::newRow("location") << own << int(QWebEnginePage::Geolocation) << false;
        QTest::newRow("notifications") << own << int(QWebEnginePage::Notifications) << false;
        QTest::newRow("other host") << QUrl(QStringLiteral("https://evil.example"))
                                    << int(QWebEnginePage::MediaAudioVideoCapture) << false;
        QTest::newRow("other scheme") << QUrl(QStringLiteral("http://im.kivo.chat"))
                                      << int(QWebEnginePage::MediaAudioCapture) << false;
        QTest::newRow("other port") << QUrl(QStringLiteral("https://im.kivo.chat:8443"))
                                    << int(QWebEnginePage::MediaAudioCapture) << false;
    }
    void onlyThePagesOwnOriginMayCapture() {
        QFETCH(QUrl, requester);
        QFETCH(int, feature);
        QFETCH(bool, granted);
        QCOMPARE(
            CallWebPage::grants(QUrl(QStringLiteral("https://im.kivo.chat")), requester, feature),
            granted);
    }

private:
    // Must match the list set in init, since the expected scripts embed it.
    QJsonArray iceServers() const {
        return QJsonArray{QJsonObject{{QStringLiteral("urls"), QStringLiteral("stun:s.example")}}};
    }
};

QTEST_MAIN(TestCallWebRTCEngine)
#include "test_call_webrtc_engine.moc"
