/*
 * Qt Test cases for LoginView against a scripted demo server run by DemoStoreFixture: the login
 * button's readiness, keyboard focus outline, key handling, trimming of the account name, single
 * submission while a login runs, error handling, and the QR-code flow's status texts, polling,
 * stale replies and failures. makeView builds a fresh AppState and view per test, and cleanup
 * destroys them again. The server's request counts are never reset, so each test first reads the
 * current count and aims delays and faults past it. Three pixel helpers read button screenshots to
 * tell a focus outline apart from the plain accent fill.
 */
#include "app/desktop_services.h"
#include "app/root_view.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/segmented_control.h"
#include "views/common/theme.h"
#include "views/login/login_button.h"
#include "views/login/login_secure_field.h"
#include "views/login/login_view.h"
#include "views/login/qr_code_box.h"
#include "views/login/qr_login_flow.h"

#include "services/store/account_store.h"
#include "support/demo_store_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

using namespace kivo;
using fakezorq::DemoWorld;

namespace {

const QString kLoginPath = QStringLiteral("/myzorq/login");
const QString kCheckPath = QStringLiteral("/myzorq/login/qrcode/check.zorq_x");
const QString kWaiting = QStringLiteral("请使用手机 App 扫码登录");

// How many pixels differ between two pictures of one widget.
int changedPixels(const QImage& before, const QImage& after) {
    // Both images are converted to one format so that pixels compare as plain RGB values; a size
    // mismatch returns -1, which fails any positive threshold.
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

// A pixel matches when each channel is within 23 of the colour: for example, (250, 10, 10) is near
// (240, 0, 0), but (200, 0, 0) is not.
bool near(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) < 24 &&
           std::abs(qGreen(pixel) - colour.green()) < 24 &&
           std::abs(qBlue(pixel) - colour.blue()) < 24;
}

// Whether, read from the left edge inwards along the middle line, `shot`
// shows an accent line, then a light gap, then the accent fill: an outline
// that stands apart from the button it surrounds.
bool outlineStandsApart(const QImage& shot) {
    // Only the middle row is read, which keeps rounded corners out of the scan. Trace with the
    // accent at x 0–2, light pixels at 3–4 and the fill from 5: the first loop stops at 0, the
    // second at 3 (gap = 3), the third at 5, and the result is whether pixel 7 is accent. A plain
    // button is accent from its edge, so the second loop runs to 12, the third loop never moves x
    // from gap, and the result is false.
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const int y = image.height() / 2;
    const QColor accent = Theme::primary();
    int x = 0;
    while (x < 4 && !near(image.pixel(x, y), accent))
        ++x;
    // No accent within the first four columns means there is no outline at the edge.
    if (x == 4) return false;
    while (x < 12 && near(image.pixel(x, y), accent))
        ++x;
    const int gap = x;
    while (x < 12 && qGray(image.pixel(x, y)) > 200)
        ++x;
    // An accent run with no light gap after it is the fill itself, not an outline.
    if (x == gap) return false;
    return x < 12 && near(image.pixel(x + 2, y), accent);
}

} // namespace

class TestLoginView : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fx;
    DesktopServices m_desktop;
    // The store outlives the view: cleanup resets m_view before m_store because the view was built
    // on *m_store.
    std::unique_ptr<AppState> m_store;
    std::unique_ptr<LoginView> m_view;

    LoginView& makeView() {
        // The fixture is given 100 ms here, and the view 50 ms below; tests rely on both being
        // short so that they finish within the QTRY timeouts.
        m_store = m_fx.makeStore(std::chrono::milliseconds(100));
        [[maybe_unused]] const bool booted = m_fx.waitForBootstrap(*m_store);
        m_view = std::make_unique<LoginView>(*m_store, nullptr, std::chrono::milliseconds(50));
        m_view->resize(800, 700);
        m_view->show();
        return *m_view;
    }

    void type(LoginView& view, const QString& name, const QString& password) {
        // The name is set directly, but the password is typed key by key, because the secure field
        // takes its bound value from keystrokes, not from setText.
        view.usernameField()->setText(name);
        view.passwordField()->setFocus();
        // Clearing first keeps text from an earlier call from being prefixed to the new password.
        view.passwordField()->clear();
        QTest::keyClicks(view.passwordField(), password);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    // Requests are never cleared: the server's scripted faults count calls
    // from its start, so each test aims them past the calls made so far.
    void cleanup() {
        m_view.reset();
        m_store.reset();
    }

    void loginButtonFollowsForm_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ready");
        // Together the rows show the rule: a name made only of whitespace counts as empty, while a
        // password of spaces is kept as typed and makes the form ready.
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("name only") << u"demo"_qs << QString() << false;
        QTest::newRow("password only") << QString() << u"x"_qs << false;
        QTest::newRow("spaces and tabs as name") << u" \t "_qs << u"x"_qs << false;
        QTest::newRow("both") << u"demo"_qs << u"demo123"_qs << true;
        QTest::newRow("spaces as password") << u"demo"_qs << u"   "_qs << true;
    }
    void loginButtonFollowsForm() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, ready);
        LoginView& view = makeView();
        // Counts are read before typing because requests from earlier tests stay recorded.
        const int logins = m_fx.http.callCount(kLoginPath);
        type(view, name, password);
        QTRY_COMPARE(view.canLogin(), ready);
        QCOMPARE(view.loginButton()->isEnabled(), ready);
        // A disabled button is drawn with its fill at 0.45 opacity, and an enabled one at full
        // opacity.
        QCOMPARE(view.loginButton()->fillOpacity(), ready ? 1.0 : 0.45);
        if (ready) {
            QTest::mouseClick(view.loginButton(), Qt::LeftButton);
            // (A refused password may be tried in both of its forms.)
            QTRY_VERIFY(m_fx.http.callCount(kLoginPath) > logins);
            // Waiting for the login to finish keeps a still-running request from crossing into the
            // next test.
            QTRY_VERIFY_WITH_TIMEOUT(!m_store->account()->loginBusy(), 10000);
            return;
        }
        // An incomplete form is not sent, by Return or by the button.
        QTest::keyClick(view.passwordField(), Qt::Key_Return);
        QTest::mouseClick(view.loginButton(), Qt::LeftButton);
        // Events are flushed so that a deferred write or submit would have reached the server
        // before the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(m_fx.http.callCount(kLoginPath), logins);
    }

    // Tab from the password reaches "登 录", which shows the keyboard's
    // outline over its accent fill.
    void tabOutlinesTheLoginButton() {
        // The focus ring is installed on the whole application before the view exists, so it
        // applies to the view's buttons.
        KeyboardFocusRing::install(*qApp);
        LoginView& view = makeView();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        type(view, u"demo"_qs, u"demo123"_qs);
        QTRY_VERIFY(view.loginButton()->isEnabled());
        LoginButton* button = view.loginButton();
        // The plain picture is taken before Tab, while the button shows no ring.
        const QImage plain = button->grab().toImage();
        QVERIFY(!KeyboardFocusRing::isShownOn(button));

        QTest::keyClick(view.passwordField(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), button);
        QVERIFY(KeyboardFocusRing::isShownOn(button));
        // An outline all round, seen on the accent: more than two sides of
        // the button change.
        const int changed = changedPixels(plain, button->grab().toImage());
        // A ring along only two sides of a 120×40 button would change about 160 pixels, so more
        // than width + height changed pixels means more than two sides changed.
        QVERIFY2(changed > button->width() + button->height(),
                 qPrintable(QString::number(changed)));
        // As plain as on the other buttons: the accent outline runs on the
        // card, with a light gap before the accent fill.
        const QRect onCard(button->mapTo(&view, QPoint()), button->size());
        QVERIFY(outlineStandsApart(view.grab(onCard).toImage()));
        QVERIFY(!outlineStandsApart(plain));
    }

    // Return, Enter or Space on the focused "登 录" sends the form once.
    void keysPressTheLoginButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void keysPressTheLoginButton() {
        QFETCH(int, key);
        LoginView& view = makeView();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        type(view, u"demo"_qs, u"demo123"_qs);
        QTRY_VERIFY(view.loginButton()->isEnabled());
        QTest::keyClick(view.passwordField(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), view.loginButton());
        // Counting after Tab means that only the key press on the button can add the one expected
        // request.
        const int logins = m_fx.http.callCount(kLoginPath);
        QTest::keyClick(view.loginButton(), Qt::Key(key));
        QTRY_VERIFY_WITH_TIMEOUT(m_store->account()->isLoggedIn(), 10000);
        QCOMPARE(m_fx.http.callCount(kLoginPath), logins + 1);
    }

    void returnInAccountBoxMovesFocus() {
        LoginView& view = makeView();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const int logins = m_fx.http.callCount(kLoginPath);
        type(view, u"demo"_qs, u"demo123"_qs);
        view.usernameField()->setFocus();
        QTest::keyClick(view.usernameField(), Qt::Key_Return);
        // This is compared without QTRY, so Return in the account box must move focus at once.
        QCOMPARE(QApplication::focusWidget(), view.passwordField());
        QCoreApplication::processEvents();
        QCOMPARE(m_fx.http.callCount(kLoginPath), logins);
    }

    // The account name goes without surrounding space, the password as typed.
    void trimsTheAccountName() {
        LoginView& view = makeView();
        const int logins = m_fx.http.callCount(kLoginPath);
        // The name carries leading spaces and a trailing tab, and the request must carry it
        // trimmed to "demo".
        type(view, u"  demo\t"_qs, u"demo123"_qs);
        QTRY_VERIFY(view.canLogin());
        QTest::mouseClick(view.loginButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_store->account()->isLoggedIn(), 10000);
        const auto requests = m_fx.http.requests(kLoginPath);
        // The request list holds every login since the server started, so its size is the earlier
        // count plus this one request.
        QCOMPARE(requests.size(), logins + 1);
        QCOMPARE(requests.last().param(u"loginname"_qs), u"demo"_qs);
    }

    void returnSubmitsOnceWhileLoginRuns() {
        LoginView& view = makeView();
        const int logins = m_fx.http.callCount(kLoginPath);
        // The next login request is held for 300 ms so that the busy state can be seen and the
        // extra Return and Enter presses land while it runs.
        m_fx.http.delayNth(kLoginPath, logins + 1, 300);
        type(view, u"demo"_qs, u"demo123"_qs);
        QTest::keyClick(view.passwordField(), Qt::Key_Return);
        QTRY_VERIFY(m_store->account()->loginBusy());
        QVERIFY(!view.loginButton()->isEnabled());
        QVERIFY(view.loginButton()->busy());
        QTest::keyClick(view.passwordField(), Qt::Key_Return);
        QTest::keyClick(view.passwordField(), Qt::Key_Enter);
        QTRY_VERIFY_WITH_TIMEOUT(m_store->account()->isLoggedIn(), 10000);
        // Exactly one request shows that the presses made while busy sent nothing.
        QCOMPARE(m_fx.http.callCount(kLoginPath), logins + 1);
    }

    void wrongPasswordKeepsTheForm() {
        LoginView& view = makeView();
        type(view, u"demo"_qs, u"wrong"_qs);
        QTest::keyClick(view.passwordField(), Qt::Key_Return);
        QTRY_COMPARE(m_store->account()->errorMessage(), u"用户名或密码错误"_qs);
        QTRY_VERIFY(!m_store->account()->loginBusy());
        // A refused password leaves both fields as typed, so the user can correct it without
        // retyping the name.
        QCOMPARE(view.usernameField()->text(), u"demo"_qs);
        QCOMPARE(view.passwordField()->text(), u"wrong"_qs);
        QTRY_VERIFY(view.loginButton()->isEnabled());
    }

    void serverLabelShowsTheStoredTarget() {
        LoginView& view = makeView();
        QCOMPARE(view.serverLabel()->text(), u"服务器 "_qs + m_fx.http.baseUrl().toString());
    }

    void qrStatusTexts_data() {
        QTest::addColumn<int>("state");
        // An absent message and an empty message are distinct rows: each falls back to its own
        // default text rather than showing an empty label.
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("polling");
        using S = DemoWorld::QRState;
        QTest::newRow("scanned with message")
            << int(S::scanned) << std::optional<QString>(u"请在手机上点确认"_qs)
            << u"请在手机上点确认"_qs << true;
        QTest::newRow("scanned without message") << int(S::scanned) << std::optional<QString>()
                                                 << u"已扫码，请在手机上确认登录"_qs << true;
        QTest::newRow("scanned with empty message")
            << int(S::scanned) << std::optional<QString>(QString()) << u"已扫描，请在手机上确认"_qs
            << true;
        // Only the expired row stops polling; every scanned or waiting row keeps asking.
        QTest::newRow("expired") << int(S::expired) << std::optional<QString>()
                                 << u"二维码已过期，请刷新"_qs << false;
        QTest::newRow("waiting with message")
            << int(S::waiting) << std::optional<QString>(u"等你扫"_qs) << u"等你扫"_qs << true;
    }
    void qrStatusTexts() {
        QFETCH(int, state);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, status);
        QFETCH(bool, polling);
        LoginView& view = makeView();
        QCOMPARE(view.qrBox()->showsHint(), true);
        // Index 1 of the picker is the QR mode, so choosing it starts fetching and polling a code.
        view.modePicker()->setCurrentIndex(1);
        QCOMPARE(view.mode(), LoginView::Mode::qr);
        QTRY_VERIFY(view.qrFlow()->polling());
        QCOMPARE(view.qrStatusLabel()->text(), kWaiting);
        QVERIFY(view.qrBox()->showsCode());
        // The payload is a fixed scheme prefix followed by the id of the code that the demo world
        // issued last.
        QCOMPARE(view.qrFlow()->payload(), u"zorqim://weblogin/"_qs + m_fx.world->lastQRCode());
        // The demo world changes the code's state on the server side, and the view learns of it
        // through its next check.
        m_fx.world->setQRState(m_fx.world->lastQRCode(), DemoWorld::QRState(state), message);
        QTRY_COMPARE(view.qrStatusLabel()->text(), status);
        QCOMPARE(view.qrFlow()->polling(), polling);
        if (!polling) {
            // An expired code is not asked about again.
            const int checks = m_fx.http.callCount(kCheckPath);
            // Calling stopPoll on a flow that has already stopped must not send another check.
            view.qrFlow()->stopPoll();
            QCOMPARE(m_fx.http.callCount(kCheckPath), checks);
        }
    }

    void subtitleNamesTheDesktopItRunsOn() {
        LoginView& view = makeView();
        QStringList texts;
        // Every label in the view is searched, so the test does not depend on which label holds
        // the subtitle.
        for (const QLabel* label : view.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(u"即时通讯 · Linux"_qs), qPrintable(texts.join(u'|')));
        QVERIFY(!texts.join(u'|').contains(u"macOS"_qs));
    }

    // The mode switch is two choices that assistive technology can read and
    // press: each with its title, whether it is checked, and its action.
    void modeSwitchExposesItsChoices() {
        LoginView& view = makeView();
        // The window is exposed before the accessibility interfaces are queried.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(view.modePicker());
        QVERIFY(picker);
        QCOMPARE(picker->childCount(), 2);
        QAccessibleInterface* password = picker->child(0);
        QAccessibleInterface* qr = picker->child(1);
        QCOMPARE(password->text(QAccessible::Name), u"密码登录"_qs);
        QCOMPARE(qr->text(QAccessible::Name), u"扫码登录"_qs);
        QVERIFY(password->state().checkable && password->state().checked);
        QVERIFY(qr->state().checkable && !qr->state().checked);

        QAccessibleActionInterface* action = qr->actionInterface();
        QVERIFY(action);
        QVERIFY(!action->actionNames().isEmpty());
        // Running the first action the choice offers is how assistive technology would press it.
        action->doAction(action->actionNames().first());
        QCOMPARE(view.mode(), LoginView::Mode::qr);
        QVERIFY(qr->state().checked && !password->state().checked);
        // A click on a choice works as well.
        QTest::mouseClick(view.modePicker()->segment(0), Qt::LeftButton);
        QCOMPARE(view.mode(), LoginView::Mode::password);
        QVERIFY(password->state().checked && !qr->state().checked);
    }

    void qrApprovalLogsIn() {
        LoginView& view = makeView();
        view.setMode(LoginView::Mode::qr);
        QTRY_VERIFY(view.qrFlow()->polling());
        m_fx.world->approveQRCode(m_fx.world->lastQRCode(), DemoWorld::demo());
        QTRY_VERIFY_WITH_TIMEOUT(m_store->account()->isLoggedIn(), 10000);
        QCOMPARE(m_store->account()->currentUser()->loginname, std::optional<QString>(u"demo"_qs));
        // Polling stops once the approval has logged the user in.
        QVERIFY(!view.qrFlow()->polling());
    }

    // The answer about the code before a refresh must not show under the new one.
    void staleCheckAfterRefreshIsDropped() {
        LoginView& view = makeView();
        // New code ids are numbered from the count so far: with 3 codes already issued, the next
        // fetch gets "demo-qr-4" and the refresh "demo-qr-5".
        const int codes = int(m_fx.world->qrCodes().size());
        const QString first = QStringLiteral("demo-qr-%1").arg(codes + 1);
        // The first code is marked scanned before it even exists, so a late answer for it would
        // show that message under the new code.
        m_fx.world->setQRState(first, DemoWorld::QRState::scanned, u"旧二维码已扫描"_qs);
        const int checksBefore = m_fx.http.callCount(kCheckPath);
        // Long enough for the refresh to be answered first even on a busy machine.
        m_fx.http.delayNth(kCheckPath, checksBefore + 1, 2000);
        // The spy is set before QR mode starts, so no drop is missed.
        QSignalSpy dropped(view.qrFlow(), &QRLoginFlow::staleReplyDropped);
        view.setMode(LoginView::Mode::qr);
        QTRY_COMPARE(m_fx.http.callCount(kCheckPath), checksBefore + 1);
        view.refreshButton()->click();
        QTRY_COMPARE(m_fx.world->lastQRCode(), QStringLiteral("demo-qr-%1").arg(codes + 2));
        QVERIFY(dropped.count() > 0 || dropped.wait(20000));
        QCOMPARE(view.qrFlow()->uuid(), std::optional<QString>(m_fx.world->lastQRCode()));
        QCOMPARE(view.qrStatusLabel()->text(), kWaiting);
        // The new code is still pending and shows the waiting text, not the old scanned message.
        QCOMPARE(view.qrFlow()->phase(), QRCheckPhase::pending);
    }

    void failedCheckKeepsPolling() {
        LoginView& view = makeView();
        const int checksBefore = m_fx.http.callCount(kCheckPath);
        for (int n = 1; n <= 3; ++n) {
            // The next three checks fail with status 500 on both the .zorq_x path and the plain
            // path.
            m_fx.http.failNth(kCheckPath, checksBefore + n, 500);
            m_fx.http.failNth(u"/myzorq/login/qrcode/check"_qs,
                              m_fx.http.callCount(u"/myzorq/login/qrcode/check"_qs) + n, 500);
        }
        view.setMode(LoginView::Mode::qr);
        QTRY_COMPARE(view.qrStatusLabel()->text(), u"检测登录状态中…"_qs);
        // At least four checks means polling went on past the three failures.
        QTRY_VERIFY(m_fx.http.callCount(kCheckPath) >= checksBefore + 4);
        QVERIFY(view.qrFlow()->polling());
    }

    void switchingBackStopsPollingButKeepsCode() {
        LoginView& view = makeView();
        view.setMode(LoginView::Mode::qr);
        QTRY_VERIFY(view.qrFlow()->polling());
        view.setMode(LoginView::Mode::password);
        QVERIFY(!view.qrFlow()->polling());
        // Leaving QR mode stops polling but keeps the fetched code on screen.
        QVERIFY(view.qrBox()->showsCode());
        const int checks = m_fx.http.callCount(kCheckPath);
        view.setMode(LoginView::Mode::qr);
        QTRY_VERIFY(view.qrFlow()->polling());
        // Returning to QR mode resumes checking the same code rather than leaving it idle.
        QTRY_VERIFY(m_fx.http.callCount(kCheckPath) > checks);
    }

    void fetchFailureShowsInline() {
        LoginView& view = makeView();
        // The next code fetch fails on both paths, so whichever path the flow uses returns 500.
        m_fx.http.failNth(u"/myzorq/login/qrcode.zorq_x"_qs,
                          m_fx.http.callCount(u"/myzorq/login/qrcode.zorq_x"_qs) + 1, 500);
        m_fx.http.failNth(u"/myzorq/login/qrcode"_qs,
                          m_fx.http.callCount(u"/myzorq/login/qrcode"_qs) + 1, 500);
        view.setMode(LoginView::Mode::qr);
        QTRY_COMPARE(view.qrStatusLabel()->text(), u"获取失败，请刷新重试"_qs);
        QVERIFY(!m_store->account()->errorMessage().isEmpty());
        // After a failed fetch the flow is idle and refresh is enabled, so the user can retry from
        // the inline message.
        QVERIFY(!view.qrFlow()->busy());
        QVERIFY(view.refreshButton()->isEnabled());
    }

    // A fresh profile shows this screen, and a password login with the demo
    // account reaches the main shell.
    void rootViewShowsLoginThenShell() {
        // The store here takes the fixture's default arguments, unlike makeView; root is a local,
        // so it is destroyed before cleanup resets the store.
        m_store = m_fx.makeStore();
        RootView root(*m_store, m_desktop);
        root.resize(1000, 700);
        root.show();
        QTRY_COMPARE(root.screen(), RootView::Screen::Login);
        auto* login = qobject_cast<LoginView*>(root.screenWidget());
        QVERIFY(login);
        type(*login, u"demo"_qs, u"demo123"_qs);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(root.screen(), RootView::Screen::Main, 10000);
    }
};

QTEST_MAIN(TestLoginView)
#include "test_login_view.moc"
