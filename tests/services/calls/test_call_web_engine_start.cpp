// A call when the web engine cannot start in this process: run as root with
// its sandbox on, the engine would end the whole program as its first page
// is made. The call fails as a call whose page did not load, and the program
// goes on.

#include "config/app_config.h"
#include "platform/web_engine_start.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_web_page.h"
#include "services/calls/call_webrtc_engine.h"
#include "settings/user_defaults.h"
#include "support/call_pair_fixture.h"
#include "support/fake_call_media_engine.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QTest>

#include <unistd.h>

using namespace kivo;
using kivo::test::kCalleeUid;

namespace {

// Every wait in this file uses the call pair's own wait limit.
constexpr int kEngineStartWait = test::CallSide::kWait;

// The caller negotiates without a page; the callee has the product's engine.
struct EngineStartSide : test::CallSide {
    // Set only on the callee side (token tokB); it stays null on the caller side.
    CallWebRTCEngine* engine = nullptr;

    EngineStartSide(fakezorq::FakeZorqIM& server, const QString& token)
        : CallSide(token) {
        CallControllerEnvironment environment;
        // Supplies an empty ICE list instead of fetching one, so neither side needs the API
        // server.
        environment.iceServerSource = []() -> QCoro::Task<QJsonArray> { co_return QJsonArray(); };
        std::unique_ptr<CallMediaEngine> media;
        // The tokB side gets the real engine, which builds real web pages. engine keeps a raw
        // pointer, while the engine itself moves through media into the CallController.
        if (token == u"tokB") {
            auto real = std::make_unique<CallWebRTCEngine>(&CallWebPage::make);
            engine = real.get();
            media = std::move(real);
        } else {
            media = std::make_unique<test::FakeCallMediaEngine>();
        }
        start(server,
              std::make_unique<CallController>(socket.get(), std::move(media), environment));
    }
};

} // namespace

class TestCallWebEngineStart : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    test::CallPair<EngineStartSide> m_calls;

private Q_SLOTS:
    void initTestCase() {
        // Whatever the machine's own settings say: the engine as it starts
        // by default.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    }

    void init() {
        m_env.resetDefaults();
        // The page base URL is read from this setting, so every run uses the same local address.
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                               QStringLiteral("http://127.0.0.1:9"));
    }

    void cleanup() { m_calls.stop(); }

    // problemFor decides from four inputs: root or not, the sandbox variable, the engine flag text
    // and the program arguments. A plain user can always start. As root, the engine starts only
    // with the variable set to 1 (0 is not enough), with --no-sandbox in the flags, or with
    // --no-sandbox after --webEngineArgs.
    void whenTheEngineCanStart_data() {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("starts");
        const QStringList none{QStringLiteral("kivo")};
        QTest::newRow("a user") << false << QByteArray() << QByteArray() << none << true;
        QTest::newRow("root") << true << QByteArray() << QByteArray() << none << false;
        QTest::newRow("root, sandbox variable")
            << true << QByteArray("1") << QByteArray() << none << true;
        QTest::newRow("root, sandbox variable 0")
            << true << QByteArray("0") << QByteArray() << none << false;
        QTest::newRow("root, engine flag")
            << true << QByteArray() << QByteArray("--use-fake-ui-for-media-stream --no-sandbox")
            << none << true;
        QTest::newRow("root, engine argument")
            << true << QByteArray() << QByteArray()
            << QStringList{QStringLiteral("kivo"), QStringLiteral("--webEngineArgs"),
                           QStringLiteral("--no-sandbox")}
            << true;
        // --no-sandbox given to the program itself, and not after --webEngineArgs, does not count.
        QTest::newRow("root, a program argument only")
            << true << QByteArray() << QByteArray()
            << QStringList{QStringLiteral("kivo"), QStringLiteral("--no-sandbox")} << false;
    }
    void whenTheEngineCanStart() {
        QFETCH(bool, root);
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, flags);
        QFETCH(QStringList, arguments);
        QFETCH(bool, starts);
        const WebEngineStart::Conditions conditions{root, variable, flags, arguments};
        // starts means that no problem is reported.
        QCOMPARE(!WebEngineStart::problemFor(conditions).has_value(), starts);
    }

    void anIncomingCallFailsAndTheProgramGoesOn() {
        // Only under root does the sandbox refuse, so the case is skipped anywhere else.
        if (::geteuid() != 0) QSKIP("only root meets the sandbox's refusal");
        // The running process must already report a start problem for this case to mean anything.
        QVERIFY(WebEngineStart::problem());
        m_calls.start();
        test::LogCapture log;
        CallController& caller = *m_calls.caller->controller;
        CallController& callee = *m_calls.callee->controller;
        // The call reaches the callee. Its real engine cannot make a page, so it reports the
        // page-load failure 页面加载失败 and the process goes on.
        caller.startOutgoing(kCalleeUid, QStringLiteral("Bea"), std::nullopt, CallType::audio);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[call] webrtc failed 页面加载失败")),
                                 kEngineStartWait);
        // Both sides then leave the call: the callee with the status 媒体建立失败, then the caller.
        QTRY_VERIFY_WITH_TIMEOUT(!callee.isPresented(), kEngineStartWait);
        QCOMPARE(callee.statusText(), QStringLiteral("媒体建立失败"));
        QTRY_VERIFY_WITH_TIMEOUT(!caller.isPresented(), kEngineStartWait);
        // No engine object was made.
        QVERIFY(!qobject_cast<CallWebPage*>(m_calls.callee->engine->page()));
        // The start problem is logged under this prefix.
        QVERIFY(log.anyStartsWith(QStringLiteral("[webrtc] no web engine: ")));
    }
};

QTEST_MAIN(TestCallWebEngineStart)
#include "test_call_web_engine_start.moc"
