// The call panel with the real call page in the web engine: what of the
// page is on screen in each state, and that the page is no stop of the Tab
// key between the call's buttons.

#include "config/app_config.h"
#include "platform/web_engine_graphics.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_web_page.h"
#include "services/calls/call_webrtc_engine.h"
#include "settings/user_defaults.h"
#include "support/fake_call_media_engine.h"
#include "support/tab_stops.h"
#include "support/test_env.h"
#include "support/unnamed_controls.h"
#include "support/web_engine_test.h"
#include "views/calls/call_media_host.h"
#include "views/calls/call_overlay_view.h"
#include "views/calls/call_panel_presenter.h"
#include "views/calls/call_panel_root.h"
#include "views/calls/call_panel_window.h"
#include "views/calls/call_video_view.h"
#include "views/common/theme.h"
#include "views/web/engine_web_views.h"

#include <QAccessible>
#include <QTest>

using namespace kivo;

namespace {

constexpr int kEngineWait = 60000;

QJsonObject ringingCall(CallType type) {
    return {{QStringLiteral("fromuid"), 1001},
            {QStringLiteral("fromnick"), QStringLiteral("Ann")},
            {QStringLiteral("type"), static_cast<int>(type)},
            {QStringLiteral("id"), QStringLiteral("7101")}};
}

// The focused control's name, or the class of a focused widget without one.
QString focusedCallControl() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return QString();
    const QString name = focused->accessibleName();
    return name.isEmpty() ? QString::fromLatin1(focused->metaObject()->className()) : name;
}

// A controller and its panel.
struct PanelUnderTest {
    std::unique_ptr<CallController> call;
    std::unique_ptr<CallPanelPresenter> presenter = std::make_unique<CallPanelPresenter>();

    PanelUnderTest(std::unique_ptr<CallMediaEngine> engine, WebViews* web) {
        CallControllerEnvironment environment;
        environment.iceServerSource = []() -> QCoro::Task<QJsonArray> { co_return QJsonArray(); };
        call = std::make_unique<CallController>(nullptr, std::move(engine), environment);
        call->bind([](IMCommand, const std::optional<QJsonObject>&) {});
        presenter->attach(call.get(), web);
    }
    ~PanelUnderTest() {
        presenter.reset();
        call.reset();
    }
    PanelUnderTest(const PanelUnderTest&) = delete;
    PanelUnderTest& operator=(const PanelUnderTest&) = delete;

    CallPanelWindow* panel() const { return presenter->panel(); }
    CallPanelRoot* root() const { return presenter->root(); }
    bool shown() const { return panel() && panel()->isVisible(); }
    CallMediaHost* mediaHost() const {
        if (!root()) return nullptr;
        if (root()->videoView()) return root()->videoView()->mediaHost();
        return root()->audioCard() ? root()->audioCard()->mediaHost() : nullptr;
    }
    QImage picture() const { return panel()->grab().toImage(); }
};

} // namespace

class TestCallPanelWeb : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    EngineWebViews m_web;
    std::unique_ptr<PanelUnderTest> m_real;
    CallWebRTCEngine* m_engine = nullptr;

    // The real panel's call, rung and shown, with its page loaded into the
    // panel's view.
    bool ring(CallType type) {
        m_real->call->handleIncoming(ringingCall(type));
        return QTest::qWaitFor(
            [this] {
                return m_real->shown() && m_engine->isReady() && m_real->mediaHost() &&
                       m_real->mediaHost()->view();
            },
            kEngineWait);
    }

private Q_SLOTS:
    void initTestCase() {
        Theme::apply(*qApp);
        WebEngineGraphics::prepare();
    }

    void init() {
        m_env.resetDefaults();
        // The page's origin: a loopback address is a secure context.
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                               QStringLiteral("http://127.0.0.1:9"));
        auto engine = std::make_unique<CallWebRTCEngine>(&CallWebPage::make);
        m_engine = engine.get();
        m_real = std::make_unique<PanelUnderTest>(std::move(engine), &m_web);
    }

    void cleanup() {
        m_real.reset();
        m_engine = nullptr;
    }

    // Runs first: the focus outline that a Tab of a later test leaves on
    // would tell the two panels apart.
    void aRingingVideoCallShowsTheOverlayAloneUntilAnswered() {
        QVERIFY(ring(CallType::video));
        QWidget* page = m_real->mediaHost()->view();

        // The same call on a panel with no page at all.
        auto engine = std::make_unique<test::FakeCallMediaEngine>();
        engine->negotiate = false;
        PanelUnderTest blank(std::move(engine), nullptr);
        blank.call->handleIncoming(ringingCall(CallType::video));
        QTRY_VERIFY_WITH_TIMEOUT(blank.shown(), kEngineWait);

        QVERIFY(!page->isVisible());
        QCOMPARE(m_real->picture(), blank.picture());

        // Answered, the page is on screen: its own line shows until the
        // media connects.
        m_real->call->accept();
        blank.call->accept();
        QVERIFY(page->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_real->picture() != blank.picture(), kEngineWait);
    }

    // The page is a picture: the keyboard goes round the call's buttons and
    // never into it, and a screen reader names the video area.
    void theKeyboardStaysOnTheButtons_data() {
        QTest::addColumn<CallType>("type");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QStringList>("tabs");
        const QString hangUp = QStringLiteral("挂断");
        QTest::newRow("voice, ringing")
            << CallType::audio << false
            << QStringList{QStringLiteral("拒绝"), QStringLiteral("接听"), QStringLiteral("拒绝")};
        QTest::newRow("voice, talking") << CallType::audio << true << QStringList{hangUp, hangUp};
        QTest::newRow("video, talking") << CallType::video << true << QStringList{hangUp, hangUp};
    }

    void theKeyboardStaysOnTheButtons() {
        QFETCH(CallType, type);
        QFETCH(bool, answered);
        QFETCH(QStringList, tabs);
        QVERIFY(ring(type));
        if (answered) m_real->call->accept();
        QWidget* page = m_real->mediaHost()->view();
        // The engine's own widget, which draws the page, is in the view.
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChildren<QWidget*>().isEmpty(), kEngineWait);
        QVERIFY(QTest::qWaitForWindowActive(m_real->panel()));

        QStringList reached;
        for (int i = 0; i < tabs.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << focusedCallControl();
        }
        QCOMPARE(reached, tabs);
        QCOMPARE(test::unnamedTabStops(m_real->panel()), QStringList());
        QCOMPARE(test::unnamedControls(m_real->panel()), QStringList());
        if (type == CallType::video) {
            QAccessibleInterface* area = QAccessible::queryAccessibleInterface(m_real->mediaHost());
            QVERIFY(area);
            QCOMPARE(area->text(QAccessible::Name), QStringLiteral("视频画面"));
        }
    }
};

KIVO_WEB_ENGINE_TEST_MAIN(TestCallPanelWeb)
#include "test_call_panel_web.moc"
