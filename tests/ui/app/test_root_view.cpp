/*
 * Tests RootView, which puts one of four screens (bootstrapping, login, locked, main) in place
 * from the store's flags, and the overlays and window actions it owns. A DemoStoreFixture started
 * once in initTestCase serves a fake server; each test makes its own store, builds a RootView on
 * it with the shared DesktopServices, then drives the store through bootstrap, login and lock
 * state and checks the screen widget that results. The pure choice is tested apart through the
 * static screenFor, the rest through real widgets, the lock screen's texts, the toast, the error
 * box and the main window's visibility.
 */
#include "app/app_lock_screen.h"
#include "app/desktop_services.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "views/common/error_alert.h"
#include "views/common/toast_view.h"
#include "views/main/main_shell_view.h"
#include "views/main/sidebar_more_menu.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "services/store/account_store.h"
#include "services/store/navigation.h"
#include "support/demo_store_fixture.h"

using namespace kivo;
using namespace std::chrono_literals;
using Screen = RootView::Screen;
using fakezorq::DemoWorld;

class TestRootView : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fixture;
    // One DesktopServices object is passed to every RootView these tests build.
    DesktopServices m_desktop;

private Q_SLOTS:
    // Every later test uses the fixture, so a failed start fails them all here.
    void initTestCase() { QVERIFY(m_fixture.start()); }

    // The rows set the order of precedence: bootstrapping first, then logged out, then locked, and
    // main only when none of these hold.
    void screenOrder_data() {
        QTest::addColumn<bool>("bootstrapping");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Screen>("screen");
        // While bootstrapping, the other two flags are not consulted.
        QTest::newRow("boot") << true << true << true << Screen::Bootstrapping;
        QTest::newRow("out") << false << false << false << Screen::Login;
        // Logging out while locked shows the login screen.
        QTest::newRow("out, locked") << false << false << true << Screen::Login;
        QTest::newRow("locked") << false << true << true << Screen::Locked;
        QTest::newRow("main") << false << true << false << Screen::Main;
    }
    void screenOrder() {
        QFETCH(bool, bootstrapping);
        QFETCH(bool, loggedIn);
        QFETCH(bool, locked);
        QFETCH(Screen, screen);
        // screenFor is static, so the choice is checked without building any widget.
        QCOMPARE(RootView::screenFor(bootstrapping, loggedIn, locked), screen);
    }

    void switchesOnTheStoreFlags() {
        auto store = m_fixture.makeStore();
        RootView view(*store, m_desktop);
        view.resize(1100, 720);
        view.show();
        // Right after construction the store has not finished bootstrapping, so the first screen
        // is the bootstrapping one.
        QCOMPARE(view.screen(), Screen::Bootstrapping);
        QVERIFY(m_fixture.waitForBootstrap(*store));
        QCOMPARE(view.screen(), Screen::Login);

        QVERIFY(m_fixture.loginAs(*store, DemoWorld::demo()));
        QTRY_COMPARE(view.screen(), Screen::Main);
        QVERIFY(qobject_cast<MainShellView*>(view.screenWidget()));

        // The second flag here is false, so the lock screen shows its locked status; setting it to
        // true below turns the same widget to the waiting status and the "again" label.
        store->account()->applyLockState(true, false);
        // The screen changes within the call, with no event-loop turn, so a plain comparison is
        // enough here.
        QCOMPARE(view.screen(), Screen::Locked);
        auto* lock = qobject_cast<AppLockScreen*>(view.screenWidget());
        QVERIFY(lock);
        QCOMPARE(lock->statusText(), AppLockScreen::kStatusLocked);
        store->account()->applyLockState(true, true);
        QCOMPARE(lock->statusText(), AppLockScreen::kStatusWaiting);
        QCOMPARE(lock->unlockButton()->text(), AppLockScreen::kButtonAgain);

        store->account()->applyLockState(false, false);
        QCOMPARE(view.screen(), Screen::Main);
    }

    void lockFromTheMenuAndBackKeepsTheTab() {
        auto store = m_fixture.makeStore();
        RootView view(*store, m_desktop);
        view.resize(1100, 720);
        view.show();
        QVERIFY(m_fixture.waitForBootstrap(*store));
        QVERIFY(m_fixture.loginAs(*store, DemoWorld::demo()));
        QTRY_COMPARE(view.screen(), Screen::Main);
        // A tab other than the default is chosen before locking, so keeping it through lock and
        // unlock can be checked.
        store->navigation()->setSelectedTab(Navigation::Tab::groups);
        auto* shell = qobject_cast<MainShellView*>(view.screenWidget());
        shell->setShowSidebarMore(true);
        QTest::mouseClick(shell->moreMenu()->rowButton(SidebarMoreAction::lock), Qt::LeftButton);
        QVERIFY(store->account()->isAppLocked());
        QCOMPARE(view.screen(), Screen::Locked);
        store->account()->applyLockState(false, false);
        QCOMPARE(view.screen(), Screen::Main);
        // The screen widget is fetched again after unlock instead of the earlier pointer being
        // reused, and its more menu is found closed.
        shell = qobject_cast<MainShellView*>(view.screenWidget());
        QVERIFY(!shell->showSidebarMore());
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::groups);
    }

    void lockShortcut() {
        auto store = m_fixture.makeStore();
        RootView view(*store, m_desktop);
        QVERIFY(m_fixture.waitForBootstrap(*store));
        // Logged out: nothing.
        view.handleLockShortcut();
        QVERIFY(!store->account()->isAppLocked());
        QVERIFY(m_fixture.loginAs(*store, DemoWorld::demo()));
        view.handleLockShortcut();
        QVERIFY(store->account()->isAppLocked());
        // Locked: asks the phone instead of locking again.
        QSignalSpy busy(store->account(), &AccountStore::unlockRequestBusyChanged);
        view.handleLockShortcut();
        // The busy flag may already be back to false when the call returns, so either the flag
        // still set or a recorded change shows a request was made.
        QVERIFY(store->account()->unlockRequestBusy() || !busy.isEmpty());
        QVERIFY(store->account()->isAppLocked());
    }

    void toastFollowsTheStoreAndLetsClicksThrough() {
        auto store = m_fixture.makeStore(150ms);
        RootView view(*store, m_desktop);
        view.resize(1100, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(m_fixture.waitForBootstrap(*store));
        QVERIFY(m_fixture.loginAs(*store, DemoWorld::demo()));
        // Locked on the server too: the status the store asks for again once
        // its socket is up (at any time in this test) keeps the lock screen.
        m_fixture.http.setReply(
            QStringLiteral("/myzorq/user/appLock/status.zorq_x"),
            fakezorq::Reply::success(QJsonObject{{"locked", 1}, {"unlockRequested", 0}}));
        // The lock screen is held in a QPointer, which turns null if the widget is deleted, so
        // checking it after the status sync shows the same screen survived the server's answer.
        store->account()->applyLockState(true, false);
        const QPointer<AppLockScreen> lock = qobject_cast<AppLockScreen*>(view.screenWidget());
        QVERIFY(lock);
        test::runTask(store->account()->syncAppLockStatus());
        QVERIFY(lock);

        store->account()->showToast(QStringLiteral("已发送解锁请求，请在手机上确认"));
        QTRY_VERIFY(view.toast()->isShowing());
        QCOMPARE(view.toast()->message(), QStringLiteral("已发送解锁请求，请在手机上确认"));
        // The button beneath stays clickable.
        QSignalSpy asked(lock, &AppLockScreen::unlockRequested);
        const QPoint centre =
            lock->unlockButton()->mapTo(&view, lock->unlockButton()->rect().center());
        // childAt at the button's centre returns the button itself, so the toast overlay does not
        // take mouse events there.
        QCOMPARE(view.childAt(centre), lock->unlockButton());
        QTest::mouseClick(lock->unlockButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        // The store clears it on its timer; the toast goes with it.
        QTRY_VERIFY_WITH_TIMEOUT(!view.toast()->isShowing(), 3000);
    }

    void alertShowsTheErrorAndClearsIt() {
        auto store = m_fixture.makeStore();
        RootView view(*store, m_desktop);
        view.show();
        QVERIFY(m_fixture.waitForBootstrap(*store));
        store->account()->setErrorMessage(QStringLiteral("会话列表加载失败：网络错误"));
        // After setting an error, either the alert reports itself shown or it already holds a
        // message box.
        QVERIFY(view.alert()->isShown() || view.alert()->box());
        QMessageBox* box = view.alert()->box();
        QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
        QCOMPARE(box->text(), QStringLiteral("会话列表加载失败：网络错误"));
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("好"));
        // The box's first button is its "好" button; clicking it clears the store's error and drops
        // the box.
        box->buttons().first()->click();
        QVERIFY(!store->account()->errorMessageValue().has_value());
        QVERIFY(!view.alert()->box());
        // It does not return until a new error is set.
        QTest::qWait(0);
        QVERIFY(!view.alert()->box());
        store->account()->setErrorMessage(QStringLiteral("二"));
        QVERIFY(view.alert()->box());
    }

    void toggleActsOnTheMainWindow() {
        auto store = m_fixture.makeStore();
        // Another window of the program, visible and first in the list.
        QWidget panel;
        panel.setWindowTitle(QStringLiteral("call panel"));
        panel.resize(300, 200);
        panel.show();
        MainWindow window;
        auto* view = new RootView(*store, m_desktop, &window);
        window.setCentralWidget(view);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The main window is visible and active, so the toggle hides only it, leaves the panel up
        // and records that the shortcut did the hiding.
        view->toggleMainWindow();
        QVERIFY(!window.isVisible());
        QVERIFY(panel.isVisible());
        QVERIFY(view->windowHiddenByShortcut());

        // The second toggle shows the hidden window again and clears the record.
        view->toggleMainWindow();
        QVERIFY(window.isVisible());
        QVERIFY(panel.isVisible());
        QVERIFY(!view->windowHiddenByShortcut());

        // Visible behind another window: brought forward, not hidden.
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        // With the panel active, the main window is visible but not in front, so the toggle keeps
        // it visible and sets no record.
        view->toggleMainWindow();
        QVERIFY(window.isVisible());
        QVERIFY(!view->windowHiddenByShortcut());
    }
};

QTEST_MAIN(TestRootView)
#include "test_root_view.moc"
