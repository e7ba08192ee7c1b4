// Web pages taking the focus in real windows, as with a screen reader on
// (ctest runs this under its own Xvfb and accessibility bus): a mini
// program's page, an HTML article and a call page are clicked and their
// windows activated again and again, with every application-wide watcher of
// the program in place (the accent caret, the focus ring, the shortcuts,
// the painted lists' accessibility). The web engine's own objects then pass
// through each of them and through the accessibility factory; the program
// must live on, and under the sanitizers report nothing.

#include "fakezorq/demo_mini_programs.h"
#include "fakezorq/demo_official_accounts.h"
#include "platform/fake_key_grabber.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_web_page.h"
#include "services/calls/call_webrtc_engine.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "services/store/lists/mini_program_list_model.h"
#include "services/store/mini_programs_store.h"
#include "services/store/official_accounts_store.h"
#include "support/store_fixture.h"
#include "support/web_engine_test.h"
#include "views/calls/call_media_host.h"
#include "views/calls/call_overlay_view.h"
#include "views/calls/call_panel_presenter.h"
#include "views/calls/call_panel_root.h"
#include "views/calls/call_panel_window.h"
#include "views/calls/call_video_view.h"
#include "views/common/painted_list_accessible.h"
#include "views/common/theme.h"
#include "views/mini_programs/mini_program_grid_view.h"
#include "views/mini_programs/mini_programs_view.h"
#include "views/mini_programs/sheets/mini_runtime_sheet.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"
#include "views/web/engine_web_views.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <memory>

using namespace kivo;
using namespace kivo::test;

namespace {

constexpr int kFocusPageWait = 60000;

// The widget the engine draws a page into, once the page has rendered: the
// web view hands the focus on to it.
QWidget* pageRenderWidget(QWidget* webView) {
    return webView ? webView->focusProxy() : nullptr;
}

} // namespace

class TestWebPagesTakeFocus : public QObject {
    Q_OBJECT

    StoreFixture f;
    std::unique_ptr<AppState> m_app;
    EngineWebViews m_web;
    FakeKeyGrabber m_grabber;
    std::unique_ptr<ShortcutHotkeyCenter> m_shortcuts;
    // Another window of the program, to switch to and back from.
    std::unique_ptr<QWidget> m_other;

    // Clicks into the page, then takes the window's activation away and
    // gives it back, twice: each time the page's own objects take the focus
    // and the watchers see them. True when the window came back each time.
    bool useByFocus(QWidget* window, QWidget* page) {
        for (int round = 0; round < 2; ++round) {
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window)) return false;
            // On the widget the engine draws into, which takes the click.
            QWidget* drawn = pageRenderWidget(page);
            if (!drawn) return false;
            QTest::mouseClick(drawn, Qt::LeftButton, {}, drawn->rect().center());
            m_other->activateWindow();
            if (!QTest::qWaitForWindowActive(m_other.get())) return false;
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window)) return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: ctest runs this under xvfb-run");
        // As the program is set up: the caret and focus ring watchers, the
        // shortcuts' key watcher, and the factory of the painted lists, which
        // the first chat or moments list installs.
        Theme::apply(*qApp);
        PaintedListAccessible::install();
        m_shortcuts = std::make_unique<ShortcutHotkeyCenter>(m_grabber);
        m_shortcuts->start();
        QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000),
                 "accessibility is off: run under tests/tools/with_accessibility.sh");
        QVERIFY(f.start());
        m_other = std::make_unique<QWidget>();
        m_other->setWindowTitle(QStringLiteral("other"));
        m_other->setGeometry(900, 40, 200, 120);
        m_other->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_other.get()));
    }
    void init() {
        f.reset();
        m_app = f.signedIn();
    }
    void cleanup() { m_app.reset(); }
    void cleanupTestCase() {
        m_other.reset();
        m_shortcuts.reset();
    }

    // The demo's "接口演示" opened from the programs' grid; its page takes
    // the keyboard.
    void aMiniProgramsPage() {
        MiniProgramsStore store{MiniProgramsStore::Options()};
        MiniProgramsView view(store, nullptr, &m_web);
        view.resize(760, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE_WITH_TIMEOUT(store.items()->count(), 3, kFocusPageWait);
        int bridge = -1;
        for (int row = 0; row < store.items()->count(); ++row)
            if (store.items()->at(row).appId == QLatin1String(fakezorq::DemoMiniPrograms::kBridge))
                bridge = row;
        QVERIFY(bridge >= 0);
        MiniProgramGridView* grid = view.allGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(bridge, 0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(view.runtimeSheet() && view.runtimeSheet()->isVisible() &&
                                     pageRenderWidget(view.runtimeSheet()->webView()),
                                 kFocusPageWait);
        MiniRuntimeSheet* sheet = view.runtimeSheet();
        QWidget* page = sheet->webView();
        QVERIFY(useByFocus(sheet, page));
        QTRY_VERIFY_WITH_TIMEOUT(page->isAncestorOf(QApplication::focusWidget()), kFocusPageWait);
        sheet->close();
    }

    // An official account's HTML article in its reader.
    void anHTMLArticle() {
        OfficialAccountsStore store;
        MpArticleReaderSheet reader(store, fakezorq::DemoOfficialAccounts::kDocumentArticle,
                                    std::nullopt, &m_web);
        reader.resize(640, 700);
        reader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reader));
        QTRY_VERIFY_WITH_TIMEOUT(pageRenderWidget(reader.documentView()), kFocusPageWait);
        QWidget* page = reader.documentView();
        QVERIFY(useByFocus(&reader, page));
        QTRY_VERIFY_WITH_TIMEOUT(page->isAncestorOf(QApplication::focusWidget()), kFocusPageWait);
    }

    // A video call's page, answered, in the call panel. The page itself is
    // kept out of the keyboard's way: clicks and activations reach it all
    // the same.
    void aCallPage() {
        auto engine = std::make_unique<CallWebRTCEngine>(&CallWebPage::make);
        CallWebRTCEngine* calls = engine.get();
        CallControllerEnvironment environment;
        environment.iceServerSource = []() -> QCoro::Task<QJsonArray> { co_return QJsonArray(); };
        CallController call(nullptr, std::move(engine), environment);
        call.bind([](IMCommand, const std::optional<QJsonObject>&) {});
        CallPanelPresenter presenter;
        presenter.attach(&call, &m_web);
        call.handleIncoming(QJsonObject{{QStringLiteral("fromuid"), 1001},
                                        {QStringLiteral("fromnick"), QStringLiteral("Ann")},
                                        {QStringLiteral("type"), static_cast<int>(CallType::video)},
                                        {QStringLiteral("id"), QStringLiteral("7101")}});
        QTRY_VERIFY_WITH_TIMEOUT(presenter.panel() && presenter.panel()->isVisible() &&
                                     calls->isReady(),
                                 kFocusPageWait);
        call.accept();
        const auto mediaView = [&presenter]() -> QWidget* {
            CallPanelRoot* root = presenter.root();
            if (!root || !root->videoView()) return nullptr;
            CallMediaHost* host = root->videoView()->mediaHost();
            return host ? host->view() : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(mediaView() && mediaView()->isVisible() &&
                                     pageRenderWidget(mediaView()),
                                 kFocusPageWait);
        QVERIFY(useByFocus(presenter.panel(), mediaView()));
        call.hangupOrCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!presenter.panel() || !presenter.panel()->isVisible(),
                                 kFocusPageWait);
    }
};

KIVO_WEB_ENGINE_WINDOW_TEST_MAIN(TestWebPagesTakeFocus)

#include "test_web_pages_take_focus.moc"
