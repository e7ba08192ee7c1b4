// Opening a chat, its history pages and retries, the app lock and toasts.

#include "services/calls/call_controller.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// A 605 whose body is JSON the page scanner leaves to the full parser: an
// escaped key and a code written as a fraction.
QByteArray pageOutsideScannerForm(qint64 mid) {
    return R"(00605{"chatlinkid":101,"l\u0061stPage":false,"data":[{"mid":)" +
           QByteArray::number(mid) +
           R"(,"uid":10002,"ct":1.0,"c":"\u65b0","t":"2024-06-01 10:00:00"}]})";
}

QByteArray brokenPage() {
    return R"(00605{"chatlinkid":101,"data":[{"mid":1})";
}

} // namespace

class TestAppStateChat : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Logs in with the demo account, then waits up to five seconds for the socket handshake. On
    // timeout it returns null rather than a store, so each test can QVERIFY the result instead of
    // failing later on a wait that can never succeed.
    std::unique_ptr<AppState> connected() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    // Keeps every frame whose text does not begin with the decimal code. It is a plain prefix test
    // on the text: for code 604, a frame "604 {...}" is dropped and "710 {...}" is kept.
    static QStringList without(const QStringList& frames, int code) {
        QStringList out;
        for (const QString& frame : frames)
            if (!frame.startsWith(QString::number(code))) out << frame;
        return out;
    }

private Q_SLOTS:
    // The fixture has to start before any test runs. If it cannot start, QVERIFY fails here and no
    // test in the class runs.
    void initTestCase() { QVERIFY(f.start()); }
    // Resets the fixture before each test, so counts such as sentCodes and callCount start from
    // that test's own traffic.
    void init() { f.reset(); }

    // Opening chat 101 has to send three frames in a fixed order: 710 with oper 1, then 708, then
    // 604 for the first history page. The read acknowledgement then goes out over HTTP.
    void openingSendsEnterInfoAndHistoryThenAcknowledges() {
        auto store = connected();
        QVERIFY(store);
        const auto chat = *store->sessions()->find(101);
        // The demo world lists 101 with two unread messages, so the zero checked after opening
        // shows that opening cleared the count.
        QCOMPARE(chat.notreadcount, std::optional<qint64>(2));
        store->selectSession(chat);
        // A full first page is kDemoWorld's page size, which the later tests use as 20. Because
        // the page is full, hasMoreHistory stays true.
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), fakezorq::DemoWorld::kPageSize, 5000);
        QCOMPARE(f.sentFrames(),
                 (QStringList{R"(710 {"chatlinkid":"101","oper":"1"})",
                              R"(708 {"chatlinkid":"101"})", R"(604 {"chatlinkid":"101"})"}));
        QCOMPARE(store->sessions()->find(101)->notreadcount, std::optional<qint64>(0));
        // The acknowledgement arrives after the frames and is not awaited by selectSession, so the
        // test polls for it.
        QTRY_VERIFY_WITH_TIMEOUT(f.paths().contains(QStringLiteral("/chat/readAck")), 5000);
        QCOMPARE(f.http.requests(QStringLiteral("/myzorq/chat/readAck")).first().body,
                 QByteArray("chatlinkid=101"));
        QVERIFY(store->hasMoreHistory());
        QVERIFY(!store->isLoadingMessages());
        // Oldest first, and the cursor is the oldest message.
        QCOMPARE(store->historyStartMid(), store->messages()->at(0).mid);
        QVERIFY(*store->messages()->at(0).mid < *store->messages()->at(19).mid);
    }

    // Leaving 101 sends 710 with oper 2 before 710 with oper 1 for 102. Chat 102 is a group, so
    // its history is asked for with 620 instead of 604, and the group page it gets leaves no more
    // history.
    void switchingLeavesTheFirstChatFirstAndAGroupAsksWith620() {
        auto store = connected();
        QVERIFY(store);
        store->selectSession(*store->sessions()->find(101));
        QTRY_VERIFY_WITH_TIMEOUT(!store->messages()->isEmpty(), 5000);
        // Only the frames sent from this index on are compared, which drops the frames of the
        // first chat's opening.
        const int before = int(f.sentFrames().size());
        store->selectSession(*store->sessions()->find(102));
        QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), 102, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->messages()->isEmpty(), 5000);
        QCOMPARE(f.sentFrames().mid(before),
                 (QStringList{R"(710 {"chatlinkid":"101","oper":"2"})",
                              R"(710 {"chatlinkid":"102","oper":"1"})",
                              R"(708 {"chatlinkid":"102"})", R"(620 {"chatlinkid":"102"})"}));
        QVERIFY(!store->hasMoreHistory());
    }

    // Selecting the chat that is already shown must not send anything. The spy waits 200 ms for
    // any frame and has to time out.
    void reopeningAShownChatSendsNothing() {
        auto store = connected();
        QVERIFY(store);
        // The switch is turned on before opening so that the check below can show that opening a
        // chat turns it off.
        store->setBurnAfterReadEnabled(true);
        store->selectSession(*store->sessions()->find(103));
        QTRY_VERIFY_WITH_TIMEOUT(!store->messages()->isEmpty(), 5000);
        QVERIFY(!store->burnAfterReadEnabled());
        const QStringList frames = f.sentFrames();
        // The frames are snapshotted and the spy is attached before the second select, so any
        // frame it sends would either trip the wait or change the list.
        QSignalSpy sent(&f.im, &fakezorq::FakeZorqIM::frameReceived);
        store->selectSession(*store->sessions()->find(103));
        QVERIFY(!sent.wait(200));
        QCOMPARE(f.sentFrames(), frames);
    }

    // A full first page of 20 leaves more history. The older page holds 14 messages (34 minus 20)
    // and is inserted in front as rows, with no model reset. After it, the demo world reports no
    // more history.
    void olderPageGoesInFrontWithoutDuplicates() {
        auto store = connected();
        QVERIFY(store);
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 20, 5000);
        QSignalSpy reset(store->messages(), &QAbstractItemModel::modelReset);
        store->loadOlderHistory();
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 34, 5000);
        QVERIFY(!store->hasMoreHistory());
        QCOMPARE(reset.count(), 0);
        // Mids that strictly increase prove two things: the order is oldest first, and no message
        // from the two pages appears twice.
        for (int i = 1; i < store->messages()->count(); ++i)
            QVERIFY(*store->messages()->at(i - 1).mid < *store->messages()->at(i).mid);
    }

    // A 605 page carrying a mid 50 above the newest shown message lands after the 20 shown
    // messages, as row 20, even though history pages normally extend to the front.
    void newerPageLandsAfterTheShownMessages() {
        auto store = connected();
        QVERIFY(store);
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 20, 5000);
        const qint64 newest = *store->messages()->at(19).mid;
        f.im.push(605,
                  QJsonObject{{"chatlinkid", 101},
                              {"lastPage", false},
                              {"data", QJsonArray{QJsonObject{{"mid", newest + 50},
                                                              {"uid", 10002},
                                                              {"ct", 1},
                                                              {"c", "新消息"},
                                                              {"t", "2024-06-01 10:00:00"}}}}});
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 21, 5000);
        QCOMPARE(store->messages()->at(20).mid, std::optional<qint64>(newest + 50));
    }

    // A page the scanner leaves to the full parser (a fraction, an escaped
    // key) lands like any other; a body that is not JSON ends the loading.
    void pagesOutsideTheScannersFormStillLand() {
        auto store = connected();
        QVERIFY(store);
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 20, 5000);
        const qint64 newest = *store->messages()->at(19).mid;
        // A mid 7 above the newest places the message after the 20 shown, so it has to appear at
        // index 20.
        const QByteArray page = pageOutsideScannerForm(newest + 7);
        // pushRaw sends these bytes unchanged as a text frame, so the escapes and the 1.0 reach
        // the client exactly as written.
        QVERIFY(f.im.pushRaw(page, fakezorq::WsFrame::Text));
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 21, 5000);
        QCOMPARE(store->messages()->at(20).mid, std::optional<qint64>(newest + 7));
        // The escaped character in c has to decode to the expected one-character text, and the
        // code written as 1.0 has to read back as the integer 1.
        QCOMPARE(store->messages()->at(20).c, std::optional<QString>(QStringLiteral("新")));
        QCOMPARE(store->messages()->at(20).ct, std::optional<qint64>(1));

        // With automatic history answers off, the only page that can arrive for the
        // loadOlderHistory request is the broken one pushed below.
        f.world->setAnswerHistory(false);
        LogCapture log;
        store->loadOlderHistory();
        // Loading has to be on before the broken page arrives; otherwise the later check that
        // loading is off would prove nothing.
        QVERIFY(store->isLoadingMessages());
        QVERIFY(f.im.pushRaw(brokenPage(), fakezorq::WsFrame::Text));
        // The unparseable body is logged and ends loading. The 21 messages already shown stay as
        // they were.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[history] empty body")), 5000);
        QVERIFY(!store->isLoadingMessages());
        QCOMPARE(store->messages()->count(), 21);
    }

    // While history goes unanswered, 604 is sent four times: the first request and three retries,
    // each logged as a timeout retry. After the fourth, the store logs a give-up line for session
    // 101, turns loading off and shows a toast that later clears.
    void unansweredHistoryIsSentFourTimesThenGivesUp() {
        auto store = connected();
        QVERIFY(store);
        f.world->setAnswerHistory(false);
        LogCapture log;
        QSignalSpy toast(store.get(), &AppState::toastMessageChanged);
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->toastMessage(),
                                  QStringLiteral("历史消息加载超时，可下拉或重新进入会话"), 5000);
        QCOMPARE(f.sentCodes().count(604), 4);
        QVERIFY(!store->isLoadingMessages());
        QCOMPARE(log.linesStartingWith(QStringLiteral("[history] timeout, retry")).size(), 3);
        QVERIFY(log.contains(QStringLiteral("[history] give up session=101")));
        // The toast clears itself.
        QTRY_VERIFY_WITH_TIMEOUT(store->toastMessage().isEmpty(), 5000);
    }

    // A 621 page for chat 102 arrives while 101 is still waiting. It must not be taken as 101's
    // answer: 101's retry still goes out, giving at least two 604 frames, and no message is shown.
    void pageOfAnotherChatKeepsTheOpenChatsRetry() {
        auto store = connected();
        QVERIFY(store);
        f.world->setAnswerHistory(false);
        store->selectSession(*store->sessions()->find(101));
        QTRY_VERIFY_WITH_TIMEOUT(store->isLoadingMessages(), 5000);
        f.im.push(621, QJsonObject{{"chatlinkid", 102}, {"data", QJsonArray{}}});
        QTRY_VERIFY_WITH_TIMEOUT(f.sentCodes().count(604) >= 2, 5000);
        QVERIFY(store->messages()->isEmpty());
    }

    void openingBeforeTheHandshakeWaitsForIt() {
        // The handshake comes when the test says, however slow the machine.
        f.im.setHandshake(fakezorq::FakeZorqIM::Handshake::Never);
        // Counting connections from this point lets the test see that the socket opened, even
        // though the handshake is held back.
        const int opened = f.im.connectionCount();
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_COMPARE_WITH_TIMEOUT(f.im.connectionCount(), opened + 1, 5000);
        QVERIFY(!store->wsConnected());
        // A chat selected before the handshake shows a connecting toast and marks loading, but no
        // 604 is sent yet.
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->toastMessage(), QStringLiteral("正在连接消息服务…"), 5000);
        QVERIFY(store->isLoadingMessages());
        QCOMPARE(f.sentCodes().count(604), 0);
        // Releasing the handshake lets the waiting open continue on its own, ending with a full
        // page of 20 messages.
        f.im.sendHandshakes();
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 20, 5000);
    }

    // The chat id may arrive as a number or as text made only of digits. Text with any other
    // character, including a blank, gives no id. For such rows, opened is 0.
    void notificationClickOpensTheChat_data() {
        QTest::addColumn<QVariant>("chatlinkid");
        QTest::addColumn<qint64>("opened");
        QTest::newRow("number") << QVariant(qint64(103)) << qint64(103);
        QTest::newRow("digits") << QVariant(QStringLiteral("103")) << qint64(103);
        QTest::newRow("letter inside") << QVariant(QStringLiteral("10a3")) << qint64(0);
        QTest::newRow("blank inside") << QVariant(QStringLiteral("10 3")) << qint64(0);
    }

    // When opened is 0, the tab stays on settings and selectedSessionIDValue stays at 0, the value
    // these checks expect when no chat is selected.
    void notificationClickOpensTheChat() {
        QFETCH(QVariant, chatlinkid);
        QFETCH(qint64, opened);
        auto store = connected();
        QVERIFY(store);
        // Starting on the settings tab makes a switch to the chat tab visible.
        store->setSelectedTab(AppState::Tab::settings);
        store->openSessionFromNotify(chatlinkid);
        if (opened) {
            QCOMPARE(store->selectedTab(), AppState::Tab::chat);
            QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), opened, 5000);
        } else {
            QCOMPARE(store->selectedTab(), AppState::Tab::settings);
            QCOMPARE(store->selectedSessionIDValue(), 0);
        }
    }

    // Call notices go to the store's call controller, which takes an
    // invitation and ignores an end notice while no call is shown.
    void callNoticesReachTheCallController() {
        auto store = connected();
        QVERIFY(store);
        QVERIFY(store->calls());
        test::LogCapture log;
        // An 813 end notice that arrives while no call is shown is logged as ignored and presents
        // nothing.
        f.im.push(813, QJsonObject{{"id", "7"}});
        QTRY_VERIFY_WITH_TIMEOUT(log.anyStartsWith(QStringLiteral("[call] ignore 813")), 5000);
        QVERIFY(!store->calls()->isPresented());
        // An 801 invitation carrying the caller's uid, a call id and a type presents the call and
        // keeps the id as text.
        f.im.push(801, QJsonObject{{"fromuid", 2002}, {"id", "7"}, {"type", 1}});
        QTRY_VERIFY_WITH_TIMEOUT(store->calls()->isPresented(), 5000);
        QCOMPARE(store->calls()->callId(), std::optional<QString>(QStringLiteral("7")));
    }

    // The code may be a number or its exact decimal text: 35 locks, 36 unlocks and shows a toast,
    // and 37 is handled without locking. A fraction, a leading blank or an unknown code is not
    // handled as a lock notice. Instead, the notice leads to one more chat-list load.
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

    void appLockNotice() {
        QFETCH(QJsonValue, code);
        QFETCH(bool, handled);
        QFETCH(bool, locked);
        auto store = connected();
        QVERIFY(store);
        // The list loads are counted before the push; this is the baseline for the extra load that
        // unhandled codes cause.
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        f.im.push(738, QJsonObject{{"code", code}, {"bizdata", "X"}});
        if (handled) {
            QTRY_COMPARE_WITH_TIMEOUT(store->isAppLocked(), locked, 5000);
            // Among the handled rows, only 36 shows the unlocked toast.
            if (code == QJsonValue(36))
                QTRY_COMPARE_WITH_TIMEOUT(store->toastMessage(), QStringLiteral("已解锁"), 5000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")),
                                      loads + 1, 5000);
            QVERIFY(!store->isAppLocked());
        }
    }

    // While logged out, lockApp does nothing. After login it locks at once and reports the lock to
    // the server. An unlock request is busy until the server answers, then becomes pending and
    // shows a toast.
    void lockAndUnlockRequest() {
        auto store = f.makeStore();
        store->lockApp();
        QVERIFY(!store->isAppLocked()); // logged out: nothing
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        store->lockApp();
        QVERIFY(store->isAppLocked());
        QTRY_VERIFY_WITH_TIMEOUT(
            f.paths().contains(QStringLiteral("/user/appLock/reportLock.zorq_x")), 5000);
        store->requestUnlockFromPhone();
        // Busy is checked straight after the call, before the reply can be processed.
        QVERIFY(store->unlockRequestBusy());
        QTRY_VERIFY_WITH_TIMEOUT(store->unlockRequestPending(), 5000);
        QVERIFY(!store->unlockRequestBusy());
        QCOMPARE(store->toastMessage(), QStringLiteral("已发送解锁请求，请在手机上确认"));
    }

    // An unlock request counts as pending only while the app is locked: a request reported for an
    // unlocked app leaves pending false.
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

    void lockStatus() {
        QFETCH(QJsonObject, status);
        QFETCH(bool, locked);
        QFETCH(bool, pending);
        // The status reply has to be in place before login, which reads it; both flags are checked
        // as soon as login returns.
        f.http.setReply(QStringLiteral("/myzorq/user/appLock/status.zorq_x"),
                        fakezorq::Reply::success(status));
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QCOMPARE(store->isAppLocked(), locked);
        QCOMPARE(store->unlockRequestPending(), pending);
    }
};

QTEST_MAIN(TestAppStateChat)
#include "test_app_state_chat.moc"
