// Bootstrap, login, logout and the expired session, against the demo world.

#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "util/app_state_bridge.h"

#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

// Each test slot builds its own AppState from the fixture and checks the store's flags, its error
// text, the request paths the fake HTTP server recorded in order, and the fake IM server's
// connection counts.
class TestAppStateAuth : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Logs in as demo with one store and lets it go, so that the cookie
    // store holds a saved session for the next launch.
    void saveDemoSession() {
        // Any store made later by the calling test goes through the same fixture, so it can find
        // the session this login leaves behind.
        auto first = f.makeStore();
        runTask(first->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(first->isLoggedIn());
        // Destroying the first store here, before the test makes its own, lets the next store
        // start from the saved session alone rather than from a live login.
        first.reset();
        // Clearing the recorded requests means f.paths() in the caller lists only what the second
        // store asks for, not this login's traffic.
        f.http.clearRequests();
    }

private Q_SLOTS:
    // If the fixture cannot start, QtTest skips every test function of this class.
    void initTestCase() { QVERIFY(f.start()); }
    // QtTest runs init() before each test function, so every slot starts from a reset fixture.
    void init() { f.reset(); }

    // A store fresh from makeStore, before bootstrap has run, already reports bootstrapping and
    // these defaults.
    void startsBootstrappingOnChatTab() {
        auto store = f.makeStore();
        QVERIFY(store->isBootstrapping());
        QVERIFY(!store->isLoggedIn());
        QCOMPARE(store->selectedTab(), AppState::Tab::chat);
        QVERIFY(!store->selectedSession());
        QVERIFY(store->hasMoreHistory());
        QVERIFY(store->enterToSend());
    }

    // With no saved session, bootstrap asks for the base config and the current user only, and the
    // failed user lookup sets no error message.
    void launchWithoutCookiesEndsLoggedOutSilently() {
        auto store = f.makeStore();
        runTask(store->bootstrap());
        QVERIFY(!store->isBootstrapping());
        QVERIFY(!store->isLoggedIn());
        QVERIFY(store->errorMessage().isEmpty());
        // f.paths() gives paths without the /myzorq prefix that failNth and setReply take.
        QCOMPARE(f.paths(), (QStringList{"/config/base", "/user/curr"}));
        QVERIFY(!AppStateBridge::currentUserId());
    }

    void failedBaseConfigNeverAsksForTheUser() {
        // The first request to the base config path is made to answer 500; the expected paths show
        // bootstrap stops there and never asks /user/curr.
        f.http.failNth(QStringLiteral("/myzorq/config/base"), 1, 500);
        auto store = f.makeStore();
        runTask(store->bootstrap());
        QVERIFY(!store->isBootstrapping());
        QVERIFY(!store->isLoggedIn());
        QCOMPARE(f.paths(), QStringList{"/config/base"});
    }

    void launchWithSavedSessionRunsTheAfterLoginStepsInOrder() {
        saveDemoSession();
        auto store = f.makeStore();
        QSignalSpy bootstrapping(store.get(), &AppState::isBootstrappingChanged);
        runTask(store->bootstrap());
        QVERIFY(store->isLoggedIn());
        QVERIFY(!store->isBootstrapping());
        QCOMPARE(store->currentUser()->id, fakezorq::DemoWorld::demo().uid);
        // These static accessors report the logged-in user; 10001 is the same id as the demo uid
        // compared just above.
        QCOMPARE(AppStateBridge::currentUserId(), std::optional<qint64>(10001));
        QCOMPARE(AppStateBridge::currentNick(), std::optional<QString>(QStringLiteral("演示用户")));
        // Requests whose count or moment the test does not pin are removed, so the comparison
        // below covers only the ordered after-login steps.
        QStringList paths = f.paths();
        paths.removeAll(QStringLiteral("/chat/readAck"));
        paths.removeAll(QStringLiteral("/sys/version.zorq_x"));
        // The handshake syncs the lock too, whenever it arrives.
        QVERIFY(paths.removeAll(QStringLiteral("/user/appLock/status.zorq_x")) >= 1);
        // /chat/mailList comes twice and /user/curr a second time at the end; comparing the whole
        // list fails if any step moves, drops or repeats.
        QCOMPARE(paths, (QStringList{"/config/base", "/user/curr", "/im/imserver", "/chat/list",
                                     "/chat/mailList", "/chat/mailList", "/user/curr"}));
        QCOMPARE(store->sessions()->count(), 3);
        QCOMPARE(store->friends()->count(), 1);
        QCOMPARE(store->groups()->count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
    }

    // An IM server failure puts the server's text in errorMessage, yet the later steps still run,
    // as the /chat/list request shows.
    void imServerFailureIsShownAndTheRestStillRuns() {
        saveDemoSession();
        f.http.setReply(QStringLiteral("/myzorq/im/imserver"),
                        fakezorq::Reply::failure(QStringLiteral("维护中")));
        // Taken before the store exists, so any socket the new store opens would raise the count
        // compared at the end.
        const int connections = f.im.connectionCount();
        auto store = f.makeStore();
        runTask(store->bootstrap());
        QVERIFY(store->isLoggedIn());
        QCOMPARE(store->errorMessage(), QStringLiteral("维护中"));
        QVERIFY(f.paths().contains(QStringLiteral("/chat/list")));
        QCOMPARE(f.im.connectionCount(), connections);
    }

    // A reply that gives an ip but no port stops the after-login steps: the store stays logged in,
    // shows a fixed error text, and never requests /chat/list.
    void imServerWithoutPortEndsTheSteps() {
        saveDemoSession();
        f.http.setReply(QStringLiteral("/myzorq/im/imserver"),
                        fakezorq::Reply::success(QJsonObject{{"ip", "127.0.0.1"}}));
        auto store = f.makeStore();
        runTask(store->bootstrap());
        QVERIFY(store->isLoggedIn());
        QVERIFY(!store->isBootstrapping());
        QCOMPARE(store->errorMessage(), QStringLiteral("无法获取 IM 服务器"));
        QVERIFY(!f.paths().contains(QStringLiteral("/chat/list")));
    }

    // The default reply carries no ssl value; the log line shows ssl=-1 next to the fake server's
    // port, and a plain connection still opens.
    void imServerWithoutSslConnectsPlainAndLogsMinusOne() {
        saveDemoSession();
        LogCapture log;
        auto store = f.makeStore();
        runTask(store->bootstrap());
        QVERIFY(log.contains(QStringLiteral("[IM] server 127.0.0.1:%1 ssl=-1").arg(f.im.port())));
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 1, 5000);
    }

    void wrongPasswordShowsTheServersText() {
        auto store = f.makeStore();
        QSignalSpy busy(store.get(), &AppState::loginBusyChanged);
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("nope")));
        QVERIFY(!store->isLoggedIn());
        QVERIFY(!store->loginBusy());
        // loginBusy is set and then cleared once each, so the spy sees exactly two changes even
        // though the login fails.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(store->errorMessage(), QStringLiteral("用户名或密码错误"));
    }

    void secondAccountLogsIn() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("lilei"), QStringLiteral("lilei123")));
        QVERIFY(store->isLoggedIn());
        QCOMPARE(store->currentUser()->nick, std::optional<QString>(QStringLiteral("李雷")));
        QCOMPARE(store->sessions()->count(), 2);
    }

    void logoutClosesTheConnectionForGoodAndClearsCookies() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        // Counted after the socket is up, so the final comparison proves logout opened no new one.
        const int connections = f.im.connectionCount();
        runTask(store->logout());
        QVERIFY(f.paths().contains(QStringLiteral("/logout")));
        QVERIFY(!store->isLoggedIn());
        QVERIFY(!store->wsConnected());
        QVERIFY(store->sessions()->isEmpty());
        QVERIFY(store->friends()->isEmpty());
        QVERIFY(!CookieStore::shared().token());
        QVERIFY(!AppStateBridge::currentUserId());
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 0, 5000);
        // Well past the reconnect delay, no socket comes back.
        QSignalSpy reopened(&f.im, &fakezorq::FakeZorqIM::connectionOpened);
        // wait returns false when no connectionOpened arrives within 400 ms.
        QVERIFY(!reopened.wait(400));
        QCOMPARE(f.im.connectionCount(), connections);
    }

    // Only this test sets installAuthExpiredHandler, on a copy of the fixture's options; with it,
    // an envelope with code 1001 from /chat/list logs the store out.
    void expiredSessionLogsOutLocallyAndKeepsCookies() {
        auto store = std::make_unique<AppState>([&] {
            auto o = f.options();
            o.installAuthExpiredHandler = true;
            return o;
        }());
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        const int connections = f.im.connectionCount();
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::envelope(false, 1001, QStringLiteral("未登录")));
        runTask(store->refreshSessions(true));
        QTRY_VERIFY_WITH_TIMEOUT(!store->isLoggedIn(), 5000);
        // The expiry is handled locally: no /logout request goes out and the cookie keeps its
        // token, unlike an explicit logout.
        QVERIFY(!f.paths().contains(QStringLiteral("/logout")));
        QCOMPARE(CookieStore::shared().token(), std::optional<QString>("demo-session-token"));
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 0, 5000);
        QSignalSpy reopened(&f.im, &fakezorq::FakeZorqIM::connectionOpened);
        QVERIFY(!reopened.wait(400));
        QCOMPARE(f.im.connectionCount(), connections);
    }

    // Three failures are queued for /user/curr; completeQRLogin asks it three times and only the
    // third reply's text ends up in errorMessage.
    void qrLoginReportsOnlyTheThirdFailure() {
        f.http.setReplies(QStringLiteral("/myzorq/user/curr"),
                          {fakezorq::Reply::failure(QStringLiteral("一")),
                           fakezorq::Reply::failure(QStringLiteral("二")),
                           fakezorq::Reply::failure(QStringLiteral("三"))});
        auto store = f.makeStore();
        runTask(store->completeQRLogin());
        QVERIFY(!store->isLoggedIn());
        QVERIFY(!store->loginBusy());
        QCOMPARE(store->errorMessage(), QStringLiteral("三"));
        // Exactly three calls: the store neither stops early nor asks a fourth time.
        QCOMPARE(f.http.callCount(QStringLiteral("/myzorq/user/curr")), 3);
    }
};

QTEST_MAIN(TestAppStateAuth)
#include "test_app_state_auth.moc"
