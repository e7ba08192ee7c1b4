// Pictures of the main shell and the lock screen, kept in the build folder
// (tests/artefacts) for a look by eye. Under Xvfb (QT_QPA_PLATFORM=xcb) the
// X server's own rendering is taken; offscreen, the widgets' rendering.
#include "app/desktop_services.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "views/login/login_secure_field.h"
#include "views/login/login_view.h"
#include "views/main/main_shell_view.h"
#include "views/main/sidebar_more_menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "services/store/account_store.h"
#include "support/demo_store_fixture.h"

using namespace kivo;

// Each test builds a MainWindow with a RootView on a store from the fixture, waits until the
// screen it wants has settled, and saves a picture of the window under artefacts.
class TestScreenshots : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fixture;
    DesktopServices m_desktop;

    // mkpath also succeeds on a folder that already exists, so every call can build the path
    // without checking first.
    static QString artefact(const QString& name) {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

    static QPixmap shoot(MainWindow& window) {
        // Pending events are processed first, so layout and paint reach the window before it is
        // captured.
        QCoreApplication::processEvents();
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            return window.screen()->grabWindow(window.winId());
        return window.grab();
    }

private Q_SLOTS:
    // Every test here logs in through the fixture's server, so the fixture is started once for all
    // of them.
    void initTestCase() { QVERIFY(m_fixture.start()); }

    // A fresh profile: the login screen, then a password login through it.
    void loginScreenThenShell() {
        auto store = m_fixture.makeStore();
        MainWindow window;
        auto* root = new RootView(*store, m_desktop, &window);
        window.setCentralWidget(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(root->screen(), RootView::Screen::Login);
        auto* login = qobject_cast<LoginView*>(root->screenWidget());
        QVERIFY(login);
        // The login screen carries a graphics effect while it comes in; the picture waits until
        // the effect is removed.
        QTRY_VERIFY(!root->screenWidget()->graphicsEffect());
        QVERIFY(shoot(window).save(artefact(QStringLiteral("login_screen.png"))));
        // The credentials are typed and Return is pressed in the password field, so the login runs
        // through the view as a user would start it.
        QTest::keyClicks(login->usernameField(), QStringLiteral("demo"));
        QTest::keyClicks(login->passwordField(), QStringLiteral("demo123"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        // The login runs through the fake server, so the main screen gets a longer wait of ten
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(root->screen(), RootView::Screen::Main, 10000);
        QTRY_VERIFY(!root->screenWidget()->graphicsEffect());
        QVERIFY(shoot(window).save(artefact(QStringLiteral("after_login.png"))));
    }

    void mainShellAndLockScreen() {
        auto store = m_fixture.makeStore();
        MainWindow window;
        auto* root = new RootView(*store, m_desktop, &window);
        window.setCentralWidget(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(m_fixture.waitForBootstrap(*store));
        QVERIFY(m_fixture.loginAs(*store, fakezorq::DemoWorld::demo()));
        QTRY_COMPARE(root->screen(), RootView::Screen::Main);
        // The shell picture is kept for the brightness check at the end.
        const QPixmap shell = shoot(window);
        QVERIFY(!shell.isNull());
        QVERIFY(shell.save(artefact(QStringLiteral("main_shell.png"))));

        auto* shellView = qobject_cast<MainShellView*>(root->screenWidget());
        QVERIFY(shellView);
        shellView->setShowSidebarMore(true);
        // The more menu also appears with an effect; its picture waits until the effect is gone.
        QTRY_VERIFY(!shellView->moreMenu()->graphicsEffect());
        QVERIFY(shoot(window).save(artefact(QStringLiteral("more_menu.png"))));
        // The menu is closed before locking, so it cannot show in the lock screen's picture.
        shellView->setShowSidebarMore(false);

        store->account()->applyLockState(true, true);
        // The lock screen fades in; the picture is taken once it is in place.
        QTRY_VERIFY(!root->screenWidget()->graphicsEffect());
        const QPixmap lock = shoot(window);
        QVERIFY(lock.save(artefact(QStringLiteral("lock_screen.png"))));
        // The lock screen is dark, the shell's content light.
        const QImage lockImage = lock.toImage();
        // qGray gives 0 to 255; a point at the top centre, ten pixels down, must be below 60, and
        // in the shell a point ten pixels from the right edge at half height must be above 180.
        QVERIFY(qGray(lockImage.pixel(lockImage.width() / 2, 10)) < 60);
        const QImage shellImage = shell.toImage();
        QVERIFY(qGray(shellImage.pixel(shellImage.width() - 10, shellImage.height() / 2)) > 180);
    }
};

QTEST_MAIN(TestScreenshots)
#include "test_screenshots.moc"
