// Calls in the demo world as kivo-fakezorq runs it: the two demo accounts,
// each with its own call controller and real web engine on its own IM
// socket, ring, answer and hang up through the demo server. The engine gets
// no stand-in camera or microphone, as in the program: on a machine without
// them both pages still connect, with nothing to send.

#include "config/app_config.h"
#include "fakezorq/demo_server.h"
#include "network/cookie_store.h"
#include "platform/web_engine_graphics.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_web_page.h"
#include "services/calls/call_webrtc_engine.h"
#include "settings/user_defaults.h"
#include "storage/secret_store.h"
#include "support/call_pair_fixture.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTest>

#include <unistd.h>

using namespace kivo;
using fakezorq::DemoServer;
using fakezorq::DemoWorld;

namespace {
constexpr int kDemoSignalWait = 5000;
// The first page starts the browser's processes, which may take several
// seconds on a loaded machine.
constexpr int kDemoPageWait = 60000;

// One demo account's side: its IM socket signed in with the account's demo
// token, and a controller with the program's own ICE-server request and a
// real web engine.
struct DemoCallSide : test::CallSide {
    CallWebRTCEngine* engine = nullptr;
    bool pageConnected = false;

    DemoCallSide(fakezorq::FakeZorqIM& server, const DemoWorld::Account& account)
        : CallSide(account.token) {
        auto made = std::make_unique<CallController>(socket.get(), nullptr);
        auto real = std::make_unique<CallWebRTCEngine>(&CallWebPage::make);
        engine = real.get();
        QObject::connect(engine, &CallWebRTCEngine::pageChanged, [this] { watchPage(); });
        made->setMediaEngine(std::move(real));
        start(server, std::move(made));
    }
    // The controller and its page go before the flag they write.
    ~DemoCallSide() { stop(); }

    void watchPage() {
        CallPage* page = engine->page();
        if (!page) return;
        QObject::connect(page, &CallPage::messagePosted, [this](const QVariant& body) {
            const QJsonObject message = QJsonDocument::fromJson(body.toString().toUtf8()).object();
            const QString type = message.value(QStringLiteral("type")).toString();
            if (type == QLatin1StringView("connected")) pageConnected = true;
        });
    }
};
} // namespace

class TestCallDemoWorld : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    QStringList m_serverLog;
    std::unique_ptr<DemoServer> m_server;
    std::unique_ptr<DemoCallSide> m_demo;
    std::unique_ptr<DemoCallSide> m_lilei;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        m_serverLog.clear();
        m_server =
            std::make_unique<DemoServer>([this](const QString& line) { m_serverLog << line; });
        QVERIFY(m_server->start());
        // As the demo profile: the server's address and the demo session.
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                               m_server->http().baseUrl().toString());
        SecretStore::setValue(QString::fromLatin1(CookieStore::tokenKey), DemoWorld::demo().token);
        m_demo = std::make_unique<DemoCallSide>(m_server->im(), DemoWorld::demo());
        m_lilei = std::make_unique<DemoCallSide>(m_server->im(), DemoWorld::lilei());
        QVERIFY(m_demo->connection > 0 && m_lilei->connection > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_demo->forwarder.handshake && m_lilei->forwarder.handshake,
                                 kDemoSignalWait);
    }

    void cleanup() {
        m_demo.reset();
        m_lilei.reset();
        m_server.reset();
    }

    void aCallRingsConnectsAndHangsUp_data() {
        QTest::addColumn<CallType>("type");
        QTest::addColumn<bool>("callerHangsUp");
        QTest::newRow("voice, the caller hangs up") << CallType::audio << true;
        QTest::newRow("video, the callee hangs up") << CallType::video << false;
    }

    void aCallRingsConnectsAndHangsUp() {
        QFETCH(CallType, type);
        QFETCH(bool, callerHangsUp);
        test::LogCapture log;
        CallController& caller = *m_demo->controller;
        CallController& callee = *m_lilei->controller;
        const DemoWorld::Account demo = DemoWorld::demo();

        caller.startOutgoing(DemoWorld::lilei().uid, DemoWorld::lilei().nick, std::nullopt, type);
        QCOMPARE(caller.statusText(), type == CallType::audio ? QStringLiteral("正在语音呼叫…")
                                                              : QStringLiteral("正在视频呼叫…"));
        QTRY_VERIFY_WITH_TIMEOUT(callee.isPresented(), kDemoSignalWait);
        QCOMPARE(callee.role(), CallRole::callee);
        QCOMPARE(callee.callType(), type);
        QVERIFY(callee.peer());
        QCOMPARE(callee.peer()->uid, demo.uid);
        QCOMPARE(callee.peer()->nick, demo.nick);

        callee.accept();
        QTRY_VERIFY_WITH_TIMEOUT(caller.answered() && callee.answered(), kDemoSignalWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_demo->pageConnected && m_lilei->pageConnected, kDemoPageWait);
        // Talk time counts on both sides.
        QTRY_VERIFY_WITH_TIMEOUT(caller.durationText() != QStringLiteral("00:00") &&
                                     callee.durationText() != QStringLiteral("00:00"),
                                 kDemoSignalWait);
        QCOMPARE(caller.statusText(), caller.durationText());
        QCOMPARE(callee.statusText(), callee.durationText());
        QVERIFY(caller.isPresented() && callee.isPresented());

        CallController& hanging = callerHangsUp ? caller : callee;
        CallController& other = callerHangsUp ? callee : caller;
        hanging.hangupOrCancel();
        QVERIFY(!hanging.isPresented());
        QTRY_VERIFY_WITH_TIMEOUT(!other.isPresented(), kDemoSignalWait);
        QCOMPARE(other.statusText(), QStringLiteral("通话已结束"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_demo->engine->hasWebView() && !m_lilei->engine->hasWebView(),
                                 kDemoSignalWait);

        // The program asked the demo server for its ICE servers, and every
        // request found its route.
        QVERIFY(log.contains(QStringLiteral("[call] turn servers=0")));
        bool askedForServers = false;
        for (const auto& request : m_server->http().requests())
            askedForServers |= request.target == "/myzorq/im/turnserver";
        QVERIFY(askedForServers);
        QVERIFY2(m_serverLog.isEmpty(), qPrintable(m_serverLog.join(u'\n')));
    }
};

int main(int argc, char** argv) {
    // Its sandbox cannot run as root.
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // As the program starts: the shared context is made with the first page.
    WebEngineGraphics::deferSharedContext();
    QApplication app(argc, argv);
    TestCallDemoWorld test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_call_demo_world.moc"
