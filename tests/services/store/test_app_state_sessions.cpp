// The session list: order, throttle, cache and incoming messages.

#include "settings/local_prefs.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

// Drives AppState's session list against the fake chat list endpoint. Covered are sort order, the
// 300-second refresh throttle, the per-account cache kept across logins, and row updates from IM
// pushes. signedIn logs in without waiting for the socket, so tests that need pushes wait for
// wsConnected() themselves. Signal spies on the model check that pushed messages move and change
// single rows instead of resetting the model. The fixture clock, reset before every test, drives
// the throttle.
class TestAppStateSessions : public QObject {
    Q_OBJECT

    StoreFixture f;

    std::unique_ptr<AppState> signedIn(const QString& name = QStringLiteral("demo"),
                                       const QString& password = QStringLiteral("demo123")) {
        auto store = f.makeStore();
        runTask(store->login(name, password));
        return store;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // The third sessionRowJson argument is topflag. Only topflag 1 pins a row to the top. The
    // remaining rows sort by time, latest first. A repeated id keeps its first row, equal pinned
    // rows keep server order, and a null time sorts last. In the first row, pinned 2 leads, then 3
    // (01-03) before 1 (01-02).
    void order_data() {
        QTest::addColumn<QJsonArray>("server");
        QTest::addColumn<QList<qint64>>("shown");
        // A (t2), B (pinned, t1), C (t3) with t1 < t2 < t3.
        QTest::newRow("pinned first, then later first")
            << QJsonArray{sessionRowJson(1, "2024-01-02"), sessionRowJson(2, "2024-01-01", 1),
                          sessionRowJson(3, "2024-01-03")}
            << QList<qint64>{2, 3, 1};
        QTest::newRow("first of two ids stays")
            << QJsonArray{sessionRowJson(1, "2024-01-01"), sessionRowJson(1, "2024-01-09"),
                          sessionRowJson(2, "2024-01-02")}
            << QList<qint64>{2, 1};
        QTest::newRow("equal pinned keep server order")
            << QJsonArray{sessionRowJson(5, "x", 1), sessionRowJson(4, "x", 1),
                          sessionRowJson(6, "y")}
            << QList<qint64>{5, 4, 6};
        QTest::newRow("topflag 2 is not pinned")
            << QJsonArray{sessionRowJson(1, "2024-01-01", 2), sessionRowJson(2, "2024-01-02")}
            << QList<qint64>{2, 1};
        QTest::newRow("missing time last")
            << QJsonArray{sessionRowJson(1, nullptr), sessionRowJson(2, "2024-01-02")}
            << QList<qint64>{2, 1};
    }

    void order() {
        QFETCH(QJsonArray, server);
        QFETCH(QList<qint64>, shown);
        auto store = signedIn();
        f.http.setReply(QStringLiteral("/myzorq/chat/list"), fakezorq::Reply::success(server));
        // Passing true forces the load past the throttle, so the canned list is fetched even right
        // after login.
        runTask(store->refreshSessions(true));
        QCOMPARE(listedIds(store->sessions()), shown);
    }

    // The load at login starts the throttle. At 299 s a non-forced refresh makes no call, and at
    // exactly 300 s it does, so the bound is inclusive.
    void throttleOf300Seconds() {
        auto store = signedIn();
        const QString path = QStringLiteral("/myzorq/chat/list");
        const int loads = f.http.callCount(path);
        f.clock = f.clock.addSecs(299);
        runTask(store->refreshSessions(false));
        QCOMPARE(f.http.callCount(path), loads);
        f.clock = f.clock.addSecs(1);
        runTask(store->refreshSessions(false));
        QCOMPARE(f.http.callCount(path), loads + 1);
    }

    // After an empty list loads, a non-forced refresh still calls the server at once.
    void emptyListIsNeverThrottled() {
        auto store = signedIn();
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::success(QJsonArray{}));
        runTask(store->refreshSessions(true));
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        runTask(store->refreshSessions(false));
        QCOMPARE(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1);
    }

    // The three rows loaded at login survive a failed refresh with no error shown. After the local
    // history is cleared, the same failure shows the server's text after a prefix.
    void failureIsShownOnlyOverAnEmptyList() {
        auto store = signedIn();
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::failure(QStringLiteral("忙")));
        runTask(store->refreshSessions(true));
        QVERIFY(store->errorMessage().isEmpty());
        QCOMPARE(store->sessions()->count(), 3);
        store->clearLocalChatHistory();
        runTask(store->refreshSessions(true));
        QCOMPARE(store->errorMessage(), QStringLiteral("会话列表加载失败：忙"));
    }

    // The demo user's logout writes the cache. Another account with the server failing sees an
    // empty list. After a fixture reset the cache is rewritten, and the owner, with the server
    // failing, gets the cached rows in order 102, 101, 103, with unread counts kept.
    void cachedListIsShownOnlyToItsOwner() {
        {
            auto store = signedIn();
            runTask(store->logout());
        }
        QVERIFY(UserDefaults::contains(QStringLiteral("kivo.sessionCache.v1")));
        // Another account: the demo user's previews are not shown to it.
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::failure(QStringLiteral("忙")));
        {
            auto store = signedIn(QStringLiteral("lilei"), QStringLiteral("lilei123"));
            QVERIFY(store->sessions()->isEmpty());
            runTask(store->logout());
        }
        // The owner, with the server down: the cached rows in their saved order.
        f.reset();
        {
            auto store = signedIn();
            runTask(store->logout());
        }
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::failure(QStringLiteral("忙")));
        auto store = signedIn();
        QCOMPARE(listedIds(store->sessions()), (QList<qint64>{102, 101, 103}));
        QCOMPARE(store->sessions()->at(1).notreadcount, std::optional<qint64>(2));
    }

    // With history keeping switched off, logging out writes no session cache.
    void noCacheWithoutHistoryKeeping() {
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kKeepChatHistory), false);
        auto store = signedIn();
        runTask(store->logout());
        QVERIFY(!UserDefaults::contains(QStringLiteral("kivo.sessionCache.v1")));
    }

    // A 607 push to chat 103 moves its row to the top with one move and one data change, without a
    // model reset. The badge rises to 1 and the preview becomes the pushed text.
    void incomingMessageMovesItsRowAndRaisesTheBadge() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions();
        QCOMPARE(listedIds(sessions), (QList<qint64>{102, 101, 103}));
        QSignalSpy moved(sessions, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        QSignalSpy changed(sessions, &QAbstractItemModel::dataChanged);
        f.im.push(607, QJsonObject{{"chatlinkid", 103},
                                   {"mid", 9001},
                                   {"uid", 10002},
                                   {"ct", 1},
                                   {"c", "出发了"},
                                   {"t", "2024-06-01 08:00:00"}});
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(sessions), (QList<qint64>{103, 102, 101}), 5000);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(sessions->at(0).notreadcount, std::optional<qint64>(1));
        QCOMPARE(sessions->at(0).msgresume, std::optional<QString>("出发了"));
    }

    // Odd i go to 101 and even i to 103, 30 frames each. Chat 101 starts with 2 unread, so it ends
    // at 32. The last frame, i = 59, targets 101, so 101 leads, then 103, then 102. The bounds of
    // 12 allow several event-loop turns, far below one change per frame.
    void burstChangesEachRowOnce() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions();
        QSignalSpy moved(sessions, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        QSignalSpy changed(sessions, &QAbstractItemModel::dataChanged);
        // Pushed in one go: they arrive in a few event-loop turns (how many
        // depends on how the socket thread happens to read them) and each
        // turn changes a row at most once. One change per frame would be ~60.
        for (int i = 0; i < 60; ++i)
            f.im.push(603, QJsonObject{{"chatlinkid", i % 2 ? 101 : 103},
                                       {"mid", 9100 + i},
                                       {"uid", 10002},
                                       {"ct", 1},
                                       {"c", QString::number(i)},
                                       {"t", "2024-06-01 08:00:00"}});
        QTRY_COMPARE_WITH_TIMEOUT(sessions->at(0).notreadcount, std::optional<qint64>(2 + 30),
                                  5000);
        QCOMPARE(listedIds(sessions), (QList<qint64>{101, 103, 102}));
        QCOMPARE(reset.count(), 0);
        QVERIFY2(moved.count() <= 12, qPrintable(QString::number(moved.count())));
        QVERIFY2(changed.count() <= 12, qPrintable(QString::number(changed.count())));
    }
};

QTEST_MAIN(TestAppStateSessions)
#include "test_app_state_sessions.moc"
