// The account: bootstrap, login, logout and the expired session, and the
// app lock, against the demo world.

#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/navigation.h"
#include "services/store/session_store.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/toast_recorder.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// The id of the user the store has signed in, as records and the feeds
// receive it.
std::optional<qint64> signedInUid(const AppState& store) {
    // With no signed-in user the result is nullopt; otherwise it is that user's id.
    if (!store.account()->currentUser()) return std::nullopt;
    return store.account()->currentUser()->id;
}

} // namespace

// One StoreFixture serves every test. It is started once in initTestCase and reset before each
// test, so each test begins with the fixture's recorded requests cleared and its cookie state
// reset.
class TestAccountStore : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Logs in as demo with one store and lets it go, so that the cookie
    // store holds a saved session for the next launch.
    void saveDemoSession() {
        auto first = f.makeStore();
        runTask(first->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(first->account()->isLoggedIn());
        // The first store is destroyed before the next one is made, so only the saved cookie
        // session carries over.
        first.reset();
        // Dropping the recorded requests means f.paths() in the calling test lists only what the
        // next store asks for.
        f.http.clearRequests();
    }

    // Gives back a store that is logged in as demo with its socket open. It returns nullptr if the
    // socket is not up within 5 seconds, which callers check with QVERIFY.
    std::unique_ptr<AppState> connected() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

private Q_SLOTS:
    // Every test depends on the fixture's fake servers, so a failed start fails the whole run
    // here.
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Checks the state before bootstrap is run: bootstrapping is already set, the chat tab is
    // selected, no session is open, history counts as still available, and enter sends.
    void startsBootstrappingOnChatTab() {
        auto store = f.makeStore();
        QVERIFY(store->account()->isBootstrapping());
        QVERIFY(!store->account()->isLoggedIn());
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::chat);
        QVERIFY(!store->conversation()->selectedSession());
        QVERIFY(store->conversation()->hasMoreHistory());
        QVERIFY(store->account()->enterToSend());
    }

    // With no saved session, bootstrap stops after the base config and current user requests. It
    // leaves no error message and no signed-in uid.
    void launchWithoutCookiesEndsLoggedOutSilently() {
        auto store = f.makeStore();
        runTask(store->account()->bootstrap());
        QVERIFY(!store->account()->isBootstrapping());
        QVERIFY(!store->account()->isLoggedIn());
        QVERIFY(store->account()->errorMessage().isEmpty());
        QCOMPARE(f.paths(), (QStringList{"/config/base", "/user/curr"}));
        QVERIFY(!signedInUid(*store));
    }

    // The first base config call answers 500. Bootstrap must stop there, so the current user is
    // never requested.
    void failedBaseConfigNeverAsksForTheUser() {
        f.http.failNth(QStringLiteral("/myzorq/config/base"), 1, 500);
        auto store = f.makeStore();
        runTask(store->account()->bootstrap());
        QVERIFY(!store->account()->isBootstrapping());
        QVERIFY(!store->account()->isLoggedIn());
        QCOMPARE(f.paths(), QStringList{"/config/base"});
    }

    // The steps after login must run in this order, with the mail list and the current user each
    // asked twice.
    void launchWithSavedSessionRunsTheAfterLoginStepsInOrder() {
        saveDemoSession();
        auto store = f.makeStore();
        QSignalSpy bootstrapping(store->account(), &AccountStore::isBootstrappingChanged);
        runTask(store->account()->bootstrap());
        QVERIFY(store->account()->isLoggedIn());
        QVERIFY(!store->account()->isBootstrapping());
        QCOMPARE(store->account()->currentUser()->id, fakezorq::DemoWorld::demo().uid);
        QCOMPARE(signedInUid(*store), std::optional<qint64>(10001));
        QCOMPARE(store->account()->currentNick(),
                 std::optional<QString>(QStringLiteral("演示用户")));
        // The read acknowledgements and the version request are removed, so only their absence
        // from the remaining order is checked.
        QStringList paths = f.paths();
        paths.removeAll(QStringLiteral("/chat/readAck"));
        paths.removeAll(QStringLiteral("/sys/version.zorq_x"));
        // The handshake syncs the lock too, whenever it arrives.
        QVERIFY(paths.removeAll(QStringLiteral("/user/appLock/status.zorq_x")) >= 1);
        QCOMPARE(paths, (QStringList{"/config/base", "/user/curr", "/im/imserver", "/chat/list",
                                     "/chat/mailList", "/chat/mailList", "/user/curr"}));
        QCOMPARE(store->sessions()->list()->count(), 3);
        QCOMPARE(store->contacts()->friends()->count(),
                 int(fakezorq::DemoWorld::demoFriends().size()));
        QCOMPARE(store->contacts()->groups()->count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
    }

    // The IM server request fails. The server's text becomes the error, the chat list still loads,
    // and no new IM connection is opened.
    void imServerFailureIsShownAndTheRestStillRuns() {
        saveDemoSession();
        f.http.setReply(QStringLiteral("/myzorq/im/imserver"),
                        fakezorq::Reply::failure(QStringLiteral("维护中")));
        const int connections = f.im.connectionCount();
        auto store = f.makeStore();
        runTask(store->account()->bootstrap());
        QVERIFY(store->account()->isLoggedIn());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("维护中"));
        QVERIFY(f.paths().contains(QStringLiteral("/chat/list")));
        QCOMPARE(f.im.connectionCount(), connections);
    }

    // A reply with an address but no port ends the steps early. It sets a fixed error text and
    // never requests the chat list.
    void imServerWithoutPortEndsTheSteps() {
        saveDemoSession();
        f.http.setReply(QStringLiteral("/myzorq/im/imserver"),
                        fakezorq::Reply::success(QJsonObject{{"ip", "127.0.0.1"}}));
        auto store = f.makeStore();
        runTask(store->account()->bootstrap());
        QVERIFY(store->account()->isLoggedIn());
        QVERIFY(!store->account()->isBootstrapping());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法获取 IM 服务器"));
        QVERIFY(!f.paths().contains(QStringLiteral("/chat/list")));
    }

    // The log capture must exist before the store, so it can record the IM line. That line must
    // name the fake server's port with ssl=-1, and exactly one connection must be open within 5
    // seconds.
    void imServerWithoutSslConnectsPlainAndLogsMinusOne() {
        saveDemoSession();
        LogCapture log;
        auto store = f.makeStore();
        runTask(store->account()->bootstrap());
        QVERIFY(log.contains(QStringLiteral("[IM] server 127.0.0.1:%1 ssl=-1").arg(f.im.port())));
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 1, 5000);
    }

    // The busy flag must change exactly twice, on and then off, and the server's text for the
    // wrong password must become the error.
    void wrongPasswordShowsTheServersText() {
        auto store = f.makeStore();
        QSignalSpy busy(store->account(), &AccountStore::loginBusyChanged);
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("nope")));
        QVERIFY(!store->account()->isLoggedIn());
        QVERIFY(!store->account()->loginBusy());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("用户名或密码错误"));
    }

    // The second demo account has two sessions, unlike demo's three.
    void secondAccountLogsIn() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("lilei"), QStringLiteral("lilei123")));
        QVERIFY(store->account()->isLoggedIn());
        QCOMPARE(store->account()->currentUser()->nick,
                 std::optional<QString>(QStringLiteral("李雷")));
        QCOMPARE(store->sessions()->list()->count(), 2);
    }

    // Logout must call /logout, empty the session and friend lists, drop the cookie token and
    // close the socket.
    void logoutClosesTheConnectionForGoodAndClearsCookies() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        const int connections = f.im.connectionCount();
        runTask(store->account()->logout());
        QVERIFY(f.paths().contains(QStringLiteral("/logout")));
        QVERIFY(!store->account()->isLoggedIn());
        QVERIFY(!store->wsConnected());
        QVERIFY(store->sessions()->list()->isEmpty());
        QVERIFY(store->contacts()->friends()->isEmpty());
        QVERIFY(!CookieStore::shared().token());
        QVERIFY(!signedInUid(*store));
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 0, 5000);
        // Well past the reconnect delay, no socket comes back.
        QSignalSpy reopened(&f.im, &fakezorq::FakeZorqIM::connectionOpened);
        // Waiting 400 ms for a connectionOpened signal checks that no reconnect is scheduled after
        // logout.
        QVERIFY(!reopened.wait(400));
        QCOMPARE(f.im.connectionCount(), connections);
    }

    // The auth-expired handler is installed only through options, so this test builds its store by
    // hand.
    void expiredSessionLogsOutLocallyAndKeepsCookies() {
        auto store = std::make_unique<AppState>([&] {
            auto o = f.options();
            o.installAuthExpiredHandler = true;
            return o;
        }());
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        const int connections = f.im.connectionCount();
        // An envelope with code 1001 on the chat list counts as an expired session. The store must
        // log out locally without calling /logout, keep the cookie token, and not reconnect the
        // socket.
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::envelope(false, 1001, QStringLiteral("未登录")));
        runTask(store->sessions()->refreshSessions(true));
        QTRY_VERIFY_WITH_TIMEOUT(!store->account()->isLoggedIn(), 5000);
        QVERIFY(!f.paths().contains(QStringLiteral("/logout")));
        QCOMPARE(CookieStore::shared().token(), std::optional<QString>("demo-session-token"));
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 0, 5000);
        QSignalSpy reopened(&f.im, &fakezorq::FakeZorqIM::connectionOpened);
        QVERIFY(!reopened.wait(400));
        QCOMPARE(f.im.connectionCount(), connections);
    }

    // The first three current user calls fail with different texts. Only the last text may reach
    // the error, after exactly three calls.
    void qrLoginReportsOnlyTheThirdFailure() {
        f.http.setReplies(QStringLiteral("/myzorq/user/curr"),
                          {fakezorq::Reply::failure(QStringLiteral("一")),
                           fakezorq::Reply::failure(QStringLiteral("二")),
                           fakezorq::Reply::failure(QStringLiteral("三"))});
        auto store = f.makeStore();
        runTask(store->account()->completeQRLogin());
        QVERIFY(!store->account()->isLoggedIn());
        QVERIFY(!store->account()->loginBusy());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("三"));
        QCOMPARE(f.http.callCount(QStringLiteral("/myzorq/user/curr")), 3);
    }

    // The code may arrive as a number or as integer text. 35 locks and 36 unlocks. 37 is handled
    // but leaves the app unlocked. Fraction text, text with a leading blank, and other numbers are
    // not handled.
    void appLockNotice_data() {
        QTest::addColumn<QJsonValue>("code");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("locked");
        QTest::newRow("35 locks") << QJsonValue(35) << true << true;
        QTest::newRow("text 35 locks") << QJsonValue("35") << true << true;
        QTest::newRow("36 unlocks") << QJsonValue(36) << true << false;
        QTest::newRow("37 changes nothing") << QJsonValue(37) << true << false;
        QTest::newRow("fraction text is no code") << QJsonValue("35.0") << false << false;
        QTest::newRow("blank in front is no code") << QJsonValue(" 35") << false << false;
        QTest::newRow("other code") << QJsonValue(12) << false << false;
    }

    // Sends a 738 notice over the IM socket. A handled code must set the lock state, and 36 must
    // also show the unlock toast. An unhandled notice is instead expected to reload the chat list
    // once and leave the app unlocked.
    void appLockNotice() {
        QFETCH(QJsonValue, code);
        QFETCH(bool, handled);
        QFETCH(bool, locked);
        auto store = connected();
        QVERIFY(store);
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        f.im.push(738, QJsonObject{{"code", code}, {"bizdata", "X"}});
        if (handled) {
            QTRY_COMPARE_WITH_TIMEOUT(store->account()->isAppLocked(), locked, 5000);
            if (code == QJsonValue(36))
                QTRY_COMPARE_WITH_TIMEOUT(store->account()->toastMessage(),
                                          QStringLiteral("已解锁"), 5000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")),
                                      loads + 1, 5000);
            QVERIFY(!store->account()->isAppLocked());
        }
    }

    // lockApp does nothing while logged out. After login it locks at once and reports the lock to
    // the server. An unlock request is busy while it runs and pending once it is answered.
    void lockAndUnlockRequest() {
        auto store = f.makeStore();
        store->account()->lockApp();
        QVERIFY(!store->account()->isAppLocked()); // logged out: nothing
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        store->account()->lockApp();
        QVERIFY(store->account()->isAppLocked());
        QTRY_VERIFY_WITH_TIMEOUT(
            f.paths().contains(QStringLiteral("/user/appLock/reportLock.zorq_x")), 5000);
        ToastRecorder toasts(*store);
        store->account()->requestUnlockFromPhone();
        QVERIFY(store->account()->unlockRequestBusy());
        QTRY_VERIFY_WITH_TIMEOUT(store->account()->unlockRequestPending(), 5000);
        QVERIFY(!store->account()->unlockRequestBusy());
        // The toast clears itself after two seconds, which a loaded machine
        // can let pass before this line runs.
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("已发送解锁请求，请在手机上确认")),
                                 5000);
    }

    // An unlock request counts as pending only while the status also says locked.
    void lockStatus_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("pending");
        QTest::newRow("unlocked with request")
            << QJsonObject{{"locked", 0}, {"unlockRequested", 1}} << false << false;
        QTest::newRow("locked") << QJsonObject{{"locked", 1}} << true << false;
        QTest::newRow("locked with request")
            << QJsonObject{{"locked", 1}, {"unlockRequested", 1}} << true << true;
    }

    // The status reply is set before login, so the lock sync during login alone decides both
    // flags.
    void lockStatus() {
        QFETCH(QJsonObject, status);
        QFETCH(bool, locked);
        QFETCH(bool, pending);
        f.http.setReply(QStringLiteral("/myzorq/user/appLock/status.zorq_x"),
                        fakezorq::Reply::success(status));
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QCOMPARE(store->account()->isAppLocked(), locked);
        QCOMPARE(store->account()->unlockRequestPending(), pending);
    }
};

// The test's main creates the application object from the test macro and runs every private slot.
QTEST_MAIN(TestAccountStore)
#include "test_account_store.moc"
