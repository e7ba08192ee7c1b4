// Two real call pages in one process: each side's controller drives a web
// engine page through the WebRTC engine, the local test server relays the
// signalling, and Chromium's fake camera and microphone feed the media.

#include "config/app_config.h"
#include "platform/web_engine_graphics.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_web_page.h"
#include "services/calls/call_webrtc_engine.h"
#include "settings/user_defaults.h"
#include "support/call_pair_fixture.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <unistd.h>

using namespace kivo;
using fakezorq::FakeZorqIM;
using kivo::test::kCalleeUid;

namespace {
constexpr int kWait = test::CallSide::kWait;
// The first page starts the browser's processes; that alone may take
// several seconds on a loaded machine.
constexpr int kMediaWait = 60000;

// One side of a call: its connection, controller and real web engine.
struct Side : test::CallSide {
    CallWebRTCEngine* engine = nullptr;

    Side(FakeZorqIM& server, const QString& token)
        : CallSide(token) {
        CallControllerEnvironment environment;
        // Both pages run on this machine: host candidates are enough.
        environment.iceServerSource = []() -> QCoro::Task<QJsonArray> { co_return QJsonArray(); };
        auto made = std::make_unique<CallController>(socket.get(), nullptr, environment);
        auto real = std::make_unique<CallWebRTCEngine>(&CallWebPage::make);
        engine = real.get();
        made->setMediaEngine(std::move(real));
        start(server, std::move(made));
    }
};

// What one page posted: whether it reported connected media and a remote
// stream with video.
struct PageWatch {
    bool connected = false;
    bool remoteVideo = false;
    QMetaObject::Connection connection;

    explicit PageWatch(CallPage* page) {
        if (!page) return;
        connection = QObject::connect(page, &CallPage::messagePosted, [this](const QVariant& body) {
            const QJsonObject message = QJsonDocument::fromJson(body.toString().toUtf8()).object();
            const QString type = message.value(QStringLiteral("type")).toString();
            const QString text = message.value(QStringLiteral("message")).toString();
            if (type == QLatin1StringView("connected")) connected = true;
            if (type == QLatin1StringView("log") &&
                text.startsWith(QLatin1StringView("remote stream")) &&
                !text.endsWith(QLatin1StringView("v=0")))
                remoteVideo = true;
        });
    }
    ~PageWatch() { QObject::disconnect(connection); }
    PageWatch(const PageWatch&) = delete;
    PageWatch& operator=(const PageWatch&) = delete;
};

// The browser's helper processes among this process's children.
int webEngineChildren() {
    int count = 0;
    const QString self = QString::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        (void)entry.toInt(&numeric);
        if (!numeric) continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString line = QString::fromLatin1(stat.readAll());
        // pid (comm) state ppid ...
        const qsizetype close = line.lastIndexOf(u')');
        const QStringList rest = line.mid(close + 2).split(u' ');
        if (rest.size() > 1 && rest.at(1) == self &&
            line.contains(QLatin1StringView("QtWebEngine")))
            ++count;
    }
    return count;
}
} // namespace

class TestCallWebRTCPage : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    test::CallPair<Side> m_calls;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        // The pages' origin: a loopback address is a secure context.
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                               QStringLiteral("http://127.0.0.1:9"));
        m_calls.start();
    }

    void cleanup() { m_calls.stop(); }

    void twoPagesConnectThroughTheServer() {
        test::LogCapture log;
        // Nothing of the browser runs before a call needs it.
        QVERIFY(!m_calls.caller->engine->hasWebView() && !m_calls.callee->engine->hasWebView());
        QCOMPARE(webEngineChildren(), 0);

        CallController& caller = *m_calls.caller->controller;
        CallController& callee = *m_calls.callee->controller;
        caller.startOutgoing(kCalleeUid, QStringLiteral("Bea"), std::nullopt, CallType::video);
        QTRY_VERIFY_WITH_TIMEOUT(callee.isPresented(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_calls.caller->engine->hasWebView() && m_calls.callee->engine->hasWebView(), kWait);

        PageWatch callerPage(m_calls.caller->engine->page());
        PageWatch calleePage(m_calls.callee->engine->page());

        QElapsedTimer sinceAccept;
        sinceAccept.start();
        callee.accept();
        QTRY_VERIFY_WITH_TIMEOUT(m_calls.callee->engine->isReady(), kMediaWait);
        qInfo("accept to callee page ready: %lld ms", sinceAccept.elapsed());
        QVERIFY(webEngineChildren() > 0);

        // Answering marks the call connected at once; the media is connected
        // once each page says so.
        QTRY_VERIFY_WITH_TIMEOUT(callerPage.connected && calleePage.connected, kMediaWait);
        qInfo("accept to media connected on both sides: %lld ms", sinceAccept.elapsed());
        QTRY_VERIFY_WITH_TIMEOUT(callerPage.remoteVideo && calleePage.remoteVideo, kMediaWait);
        QVERIFY(caller.isPresented() && callee.isPresented());
        QVERIFY(log.contains(QStringLiteral("[webrtc] local offer ready")));
        QVERIFY(log.contains(QStringLiteral("[webrtc] local answer ready")));
        QVERIFY(log.contains(QStringLiteral("[webrtc] media connected")));
        // The fake devices were opened, through the page's own origin only.
        QVERIFY2(log.anyStartsWith(QStringLiteral("[webrtc:js] getUserMedia ok a=1 v=1")),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.anyStartsWith(QStringLiteral("[webrtc] deny permission")));

        // The page cannot be taken elsewhere.
        auto* page = qobject_cast<CallWebPage*>(m_calls.caller->engine->page());
        QVERIFY(page);
        const QUrl before = page->webPage()->url();
        page->webPage()->runJavaScript(
            QStringLiteral("window.location.href = 'http://127.0.0.1:9/elsewhere';"));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[webrtc] navigation blocked")),
                                 kWait);
        QCOMPARE(page->webPage()->url(), before);

        caller.hangupOrCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!callee.isPresented(), kWait);
        QVERIFY(!m_calls.caller->engine->hasWebView() && !m_calls.callee->engine->hasWebView());
    }
};

int main(int argc, char** argv) {
    // Chromium's own camera and microphone stand-ins, granted without a
    // prompt; its sandbox cannot run as root.
    QByteArray flags = "--use-fake-device-for-media-stream --use-fake-ui-for-media-stream";
    if (geteuid() == 0) {
        flags += " --no-sandbox";
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // As the program starts: the shared context is made with the first page.
    WebEngineGraphics::deferSharedContext();
    QApplication app(argc, argv);
    TestCallWebRTCPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_call_webrtc_page.moc"
