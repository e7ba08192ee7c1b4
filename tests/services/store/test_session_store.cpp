// The chat list: its order, throttle, cache and incoming messages, and the
// chat-information sheet's operations (pin, mute, fold, reminder, clear,
// report) with their toasts, local changes and the order pinning
// re-applies.

#include "network/api_client.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_cache.h"
#include "services/store/session_order.h"
#include "services/store/session_store.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/test_classes.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace list {

using namespace kivo;
using namespace kivo::test;

// A text from the demo user's friend into a chat, as the server pushes it.
QJsonObject pushedText(qint64 chat, qint64 mid, const QString& text) {
    // chatlinkid picks the row the push updates and c becomes that row's preview (msgresume). The
    // callers give each push its own mid.
    return QJsonObject{{"chatlinkid", chat}, {"mid", mid},
                       {"uid", 10002},       {"ct", 1},
                       {"c", text},          {"t", "2024-06-01 08:00:00"}};
}

// Runs against the fixture's fake HTTP server (f.http), fake push channel (f.im) and adjustable
// clock (f.clock).
class TestSessionList : public QObject {
    Q_OBJECT

    StoreFixture f;

    // The login is run to completion before returning. For the demo account the tests then expect
    // the list 102, 101, 103 to be loaded already.
    std::unique_ptr<AppState> signedIn(const QString& name = QStringLiteral("demo"),
                                       const QString& password = QStringLiteral("demo123")) {
        auto store = f.makeStore();
        runTask(store->account()->login(name, password));
        return store;
    }

private Q_SLOTS:
    // Starts the fixture once for the class; QVERIFY here stops the class if that fails.
    void initTestCase() { QVERIFY(f.start()); }
    // Puts the fixture back to its defaults before each test, so replies, delays and counts set by
    // one test do not carry over.
    void init() { f.reset(); }

    void order_data() {
        // sessionRowJson takes an id, a time and an optional topflag; topflag 1 marks a pinned
        // row.
        QTest::addColumn<QJsonArray>("server");
        QTest::addColumn<QList<qint64>>("shown");
        // A (t2), B (pinned, t1), C (t3) with t1 < t2 < t3.
        QTest::newRow("pinned first, then later first")
            << QJsonArray{sessionRowJson(1, "2024-01-02"), sessionRowJson(2, "2024-01-01", 1),
                          sessionRowJson(3, "2024-01-03")}
            << QList<qint64>{2, 3, 1};
        // Only the first row with id 1 (time 2024-01-01) is kept, so row 2 (2024-01-02) is later
        // and comes first. If the duplicate dated 2024-01-09 were kept, 1 would lead.
        QTest::newRow("first of two ids stays")
            << QJsonArray{sessionRowJson(1, "2024-01-01"), sessionRowJson(1, "2024-01-09"),
                          sessionRowJson(2, "2024-01-02")}
            << QList<qint64>{2, 1};
        // "x" is not a date; with equal times, the two pinned rows stay in the server's order 5, 4
        // ahead of unpinned 6.
        QTest::newRow("equal pinned keep server order")
            << QJsonArray{sessionRowJson(5, "x", 1), sessionRowJson(4, "x", 1),
                          sessionRowJson(6, "y")}
            << QList<qint64>{5, 4, 6};
        // Only topflag 1 pins, so a row with 2 sorts by time like any other row.
        QTest::newRow("topflag 2 is not pinned")
            << QJsonArray{sessionRowJson(1, "2024-01-01", 2), sessionRowJson(2, "2024-01-02")}
            << QList<qint64>{2, 1};
        // A row with no time goes after every dated row.
        QTest::newRow("missing time last")
            << QJsonArray{sessionRowJson(1, nullptr), sessionRowJson(2, "2024-01-02")}
            << QList<qint64>{2, 1};
    }

    void order() {
        QFETCH(QJsonArray, server);
        QFETCH(QList<qint64>, shown);
        auto store = signedIn();
        f.http.setReply(QStringLiteral("/myzorq/chat/list"), fakezorq::Reply::success(server));
        // Forced, so the throttle cannot skip the request and the new reply is the one listed.
        runTask(store->sessions()->refreshSessions(true));
        QCOMPARE(listedIds(store->sessions()->list()), shown);
    }

    void throttleOf300Seconds() {
        auto store = signedIn();
        const QString path = QStringLiteral("/myzorq/chat/list");
        const int loads = f.http.callCount(path);
        // The sign-in load starts the 300-second window. At 299 seconds a non-forced refresh sends
        // nothing; one more second, 300 in all, lets it through.
        f.clock = f.clock.addSecs(299);
        runTask(store->sessions()->refreshSessions(false));
        QCOMPARE(f.http.callCount(path), loads);
        f.clock = f.clock.addSecs(1);
        runTask(store->sessions()->refreshSessions(false));
        QCOMPARE(f.http.callCount(path), loads + 1);
    }

    // An empty list is refreshed again at once, even without force and with no time passing.
    void emptyListIsNeverThrottled() {
        auto store = signedIn();
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::success(QJsonArray{}));
        runTask(store->sessions()->refreshSessions(true));
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        runTask(store->sessions()->refreshSessions(false));
        QCOMPARE(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1);
    }

    void failureIsShownOnlyOverAnEmptyList() {
        auto store = signedIn();
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::failure(QStringLiteral("忙")));
        runTask(store->sessions()->refreshSessions(true));
        // Rows are on screen, so a failed refresh keeps the three rows and sets no error message.
        QVERIFY(store->account()->errorMessage().isEmpty());
        QCOMPARE(store->sessions()->list()->count(), 3);
        store->sessions()->clearLocalChatHistory();
        runTask(store->sessions()->refreshSessions(true));
        // With the list emptied locally, the failure is reported: a fixed prefix followed by the
        // server's own text.
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("会话列表加载失败：忙"));
    }

    void cachedListIsShownOnlyToItsOwner() {
        {
            auto store = signedIn();
            // Signing in and out leaves the demo user's three rows in the cache file, as checked
            // next.
            runTask(store->account()->logout());
        }
        // In its own file, not in the preferences.
        const auto saved = SessionCache::readNow();
        QVERIFY(saved);
        QCOMPARE(saved->sessions.size(), 3);
        QVERIFY(!UserDefaults::contains(QStringLiteral("kivo.sessionCache.v1")));
        // Another account: the demo user's previews are not shown to it.
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::failure(QStringLiteral("忙")));
        {
            auto store = f.makeStore();
            // The spy is attached before login, because the restore may finish while login runs;
            // the count check covers that case before waiting.
            QSignalSpy restored(store->sessions(), &SessionStore::cacheRestoreFinished);
            runTask(store->account()->login(QStringLiteral("lilei"), QStringLiteral("lilei123")));
            QVERIFY(restored.count() > 0 || restored.wait(20000));
            QVERIFY(store->sessions()->list()->isEmpty());
            runTask(store->account()->logout());
        }
        // The owner, with the server down: the cached rows in their saved order.
        f.reset();
        {
            auto store = signedIn();
            runTask(store->account()->logout());
        }
        f.http.setReply(QStringLiteral("/myzorq/chat/list"),
                        fakezorq::Reply::failure(QStringLiteral("忙")));
        auto store = signedIn();
        // Read in the background: the rows come a little after the sign-in.
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(store->sessions()->list()),
                                  (QList<qint64>{102, 101, 103}), 20000);
        // The second row, 101, keeps the unread count 2 it had when cached.
        QCOMPARE(store->sessions()->list()->at(1).notreadcount, std::optional<qint64>(2));
    }

    // A list past the read cap, announced as such or never ending, over the
    // rows restored from the cache: the rows stay and the failure is said,
    // whether it comes before the rows or after them.
    void anOversizedListKeepsTheCachedRowsAndSaysItFailed_data() {
        QTest::addColumn<bool>("endless");
        QTest::newRow("announced length") << false;
        QTest::newRow("endless body") << true;
    }

    void anOversizedListKeepsTheCachedRowsAndSaysItFailed() {
        QFETCH(bool, endless);
        {
            auto store = signedIn();
            runTask(store->account()->logout());
        }
        // The normal limit is saved so the scope guard can put it back on every exit, including a
        // failed QCOMPARE that returns early.
        const ReadLimit usual = APIClient::shared().readLimit(AnswerKind::apiAnswer);
        const auto restoreLimit = qScopeGuard(
            [usual] { APIClient::shared().setReadLimit(AnswerKind::apiAnswer, usual); });
        // Caps API answers at 256 KiB (262144 bytes) and keeps the usual deadline.
        APIClient::shared().setReadLimit(AnswerKind::apiAnswer, {256 * 1024, usual.deadline});
        const QString path = QStringLiteral("/myzorq/chat/list");
        if (endless) {
            // Both of the next two list requests stream without end: the sign-in load and the
            // refresh made after dismissing the error.
            f.http.endlessNth(path, f.http.callCount(path) + 1);
            f.http.endlessNth(path, f.http.callCount(path) + 2);
        } else {
            QJsonArray rows;
            for (int i = 0; i < 400; ++i)
                rows.append(
                    QJsonObject{{"chatlinkid", 5000 + i}, {"name", QString(1000, QChar(u'名'))}});
            f.http.setReply(path, fakezorq::Reply::success(rows));
        }
        const QList<qint64> cached{102, 101, 103};
        const auto saysItFailed = [](AppState& store) {
            // Needs both the list-failure prefix and the over-limit wording, so a failure for any
            // other reason does not count.
            const QString error = store.account()->errorMessage();
            return error.startsWith(QStringLiteral("会话列表加载失败：")) &&
                   error.contains(QStringLiteral("服务器返回的内容超过"));
        };

        auto store = signedIn();
        // The restored rows and the failure can arrive in either order, so each is polled on its
        // own.
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(store->sessions()->list()), cached, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(saysItFailed(*store), 20000);

        // Dismissed, and the list shown again: the cached rows have still not
        // been loaded, so they are asked for again, and it fails again.
        store->account()->clearErrorMessage();
        // Not forced, yet a request is still sent. It meets the second endless reply or the same
        // oversized one, and fails within the task.
        runTask(store->sessions()->refreshSessions(false));
        QVERIFY2(saysItFailed(*store), qPrintable(store->account()->errorMessage()));
        QCOMPARE(listedIds(store->sessions()->list()), cached);
    }

    void noCacheWithoutHistoryKeeping() {
        // With history keeping turned off, signing out must leave no cache, neither in the
        // preferences nor as a file.
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kKeepChatHistory), false);
        auto store = signedIn();
        runTask(store->account()->logout());
        QVERIFY(!UserDefaults::contains(QStringLiteral("kivo.sessionCache.v1")));
        QVERIFY(!SessionCache::readNow());
    }

    void incomingMessageMovesItsRowAndRaisesTheBadge() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions()->list();
        QCOMPARE(listedIds(sessions), (QList<qint64>{102, 101, 103}));
        // Checks that the list changes by one move and one data change, never by a full reset.
        QSignalSpy moved(sessions, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        QSignalSpy changed(sessions, &QAbstractItemModel::dataChanged);
        f.im.push(607, QJsonObject{{"chatlinkid", 103},
                                   {"mid", 9001},
                                   {"uid", 10002},
                                   {"ct", 1},
                                   {"c", "出发了"},
                                   {"t", "2024-06-01 08:00:00"}});
        // 103 goes to the top, above the pinned 102, with its unread count raised to 1 and its
        // preview set to the pushed text.
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(sessions), (QList<qint64>{103, 102, 101}), 5000);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(sessions->at(0).notreadcount, std::optional<qint64>(1));
        QCOMPARE(sessions->at(0).msgresume, std::optional<QString>("出发了"));
    }

    // Pushes for a chat the list does not hold: the first reloads the list;
    // once a list loaded after it still lacks the chat, the later ones, in
    // any number of turns, reload nothing.
    void pushesForAChatNoFreshListHoldsReloadItOnce() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions()->list();
        const QString path = QStringLiteral("/myzorq/chat/list");
        const int loads = f.http.callCount(path);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        // Chat 999 is not listed, so this first push causes one reload: one more request and one
        // model reset.
        f.im.push(603, pushedText(999, 9200, QStringLiteral("你好")));
        QTRY_COMPARE_WITH_TIMEOUT(reset.count(), 1, 5000);
        QCOMPARE(f.http.callCount(path), loads + 1);
        // Each round ends with a text for a listed chat: once its row has
        // shown it, the round's pushes have all been handled.
        QStringList shown;
        // Owns the connection; it is destroyed when the test returns, so the lambda, which
        // captures locals by reference, cannot outlive them.
        QObject context;
        connect(sessions, &QAbstractItemModel::dataChanged, &context, [&shown, sessions] {
            // Records each preview row 103 shows; its marker text proves that round has been
            // handled.
            if (const auto row = sessions->find(103)) shown << row->msgresume.value_or(QString());
        });
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 5; ++i)
                f.im.push(603, pushedText(999, 9300 + round * 10 + i, QStringLiteral("又来")));
            const QString mark = QString::number(round);
            f.im.push(603, pushedText(103, 9600 + round, mark));
            QTRY_VERIFY_WITH_TIMEOUT(shown.contains(mark), 5000);
        }
        // After 100 pushes for 999 the request count and reset count are still those of the single
        // first reload.
        QCOMPARE(f.http.callCount(path), loads + 1);
        QCOMPARE(reset.count(), 1);
    }

    // Pushes that come while a reload runs share one more reload after it,
    // which brings in the chat the server has gained meanwhile; a chat
    // neither list holds asks for none after that.
    void pushesDuringAReloadShareOneMoreReload() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions()->list();
        const QString path = QStringLiteral("/myzorq/chat/list");
        // The server holds chat 998 from its second list on.
        int lists = 0;
        // The first list this handler serves has 101 and 103 only; from the second on it adds 998.
        // The handler is set after sign-in, so its first call is the reload started by the push.
        f.http.setHandler(path, [&lists](const fakezorq::RecordedRequest&) {
            QJsonArray rows{sessionRowJson(101, "2024-05-02 08:00:00"),
                            sessionRowJson(103, "2024-05-01 08:00:00")};
            if (++lists > 1) rows.append(sessionRowJson(998, "2024-06-01 08:00:00"));
            return fakezorq::Reply::success(rows);
        });
        const int loads = f.http.callCount(path);
        // Holds the first reload back for 1000 ms, so the pushes below arrive while it is in
        // flight.
        f.http.delayNth(path, loads + 1, 1000);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);

        f.im.push(603, pushedText(998, 9700, QStringLiteral("新朋友")));
        // Waits until the reload request has been sent before pushing more.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(path), loads + 1, 5000);
        // While the first list is on its way.
        for (int i = 0; i < 40; ++i)
            f.im.push(603, pushedText(i % 2 ? 998 : 997, 9701 + i, QStringLiteral("在吗")));
        // Two resets in all: the delayed list without 998, then one shared reload that brings 998
        // in. None further for 997.
        QTRY_COMPARE_WITH_TIMEOUT(reset.count(), 2, 10000);
        QCOMPARE(f.http.callCount(path), loads + 2);
        QVERIFY(sessions->rowOf(998) >= 0);
        // 997 is in neither list, so it never gets a row.
        QCOMPARE(sessions->rowOf(997), -1);

        // Chat 997 is asked for no more; chat 998 now takes its messages.
        for (int i = 0; i < 10; ++i)
            f.im.push(603, pushedText(997, 9800 + i, QStringLiteral("还在吗")));
        f.im.push(603, pushedText(998, 9900, QStringLiteral("到了")));
        // A push for 998 now updates its row in place, with no further reload.
        QTRY_COMPARE_WITH_TIMEOUT(sessions->find(998)->msgresume,
                                  std::optional<QString>(QStringLiteral("到了")), 5000);
        QCOMPARE(f.http.callCount(path), loads + 2);
        QCOMPARE(reset.count(), 2);
    }

    void burstChangesEachRowOnce() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions()->list();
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
        // 101 starts with 2 unread, so 30 more give 32. The last push (i = 59) is for 101, so 101
        // ends on top.
        QTRY_COMPARE_WITH_TIMEOUT(sessions->at(0).notreadcount, std::optional<qint64>(2 + 30),
                                  5000);
        // Pinned 102 drops to third because both pushed chats now carry later messages.
        QCOMPARE(listedIds(sessions), (QList<qint64>{101, 103, 102}));
        QCOMPARE(reset.count(), 0);
        // Under load the socket thread hands them over in more turns (14 moves
        // were seen while a build ran); per frame would still be about 60.
        QVERIFY2(moved.count() <= 30, qPrintable(QString::number(moved.count())));
        QVERIFY2(changed.count() <= 30, qPrintable(QString::number(changed.count())));
    }
};

} // namespace list

namespace settings {

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

QString route(const char* path) {
    // Every test path is served under the /myzorq prefix.
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// Fails an operation on both of the paths the client tries.
void failBoth(fakezorq::FakeZorq& http, const char* path, const QString& message) {
    // Both the .zorq_x form and the plain form fail, so the test does not depend on which one the
    // client uses.
    http.setReply(route(path) + QStringLiteral(".zorq_x"), Reply::failure(message));
    http.setReply(route(path), Reply::failure(message));
}

// Every toast text the store shows, in order. The store announces a change
// of text only: the same text shown again while it is still up is one entry.
struct Toasts {
    // Declared before context, so context is destroyed first and the lambda, which captures this,
    // is disconnected before texts goes away.
    QStringList texts;
    QObject context; // ends the connection with the recorder
    explicit Toasts(AppState& store) {
        QObject::connect(store.account(), &AccountStore::toastMessageChanged, &context,
                         [this, &store] {
                             // Clearing the toast also signals a change; that empty text is
                             // skipped.
                             if (!store.account()->toastMessage().isEmpty())
                                 texts << store.account()->toastMessage();
                         });
    }
};

enum class Operation { pin, mute, remind, clear, report };

} // namespace

} // namespace settings

// Lets Operation be stored in a QTest data column.
Q_DECLARE_METATYPE(settings::Operation)

namespace settings {

class TestChatSettings : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Always signs in as the demo account.
    std::unique_ptr<AppState> signedIn() {
        AppStateOptions options = f.options();
        // Toasts stay up for the whole test, so that none is missed.
        options.timings.toastDuration = std::chrono::seconds(30);
        auto store = std::make_unique<AppState>(options);
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        return store;
    }

    void useChatList(AppState& store, const QJsonArray& rows) {
        f.http.setReply(route("/chat/list"), Reply::success(rows));
        // Forced, so the reply just set is used whatever the throttle says.
        runTask(store.sessions()->refreshSessions(true));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void pinningReappliesTheSessionOrderByMovingOneRow() {
        auto store = signedIn();
        // 1 pinned (t2); 2 (t9); 3 and 4 share t5.
        useChatList(*store, {sessionRowJson(1, "2024-01-02", 1), sessionRowJson(2, "2024-01-09"),
                             sessionRowJson(3, "2024-01-05"), sessionRowJson(4, "2024-01-05")});
        auto* sessions = store->sessions()->list();
        QCOMPARE(listedIds(sessions), (QList<qint64>{1, 2, 3, 4}));
        QSignalSpy moved(sessions, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        QSignalSpy layout(sessions, &QAbstractItemModel::layoutChanged);
        Toasts toasts(*store);

        // The later time first among the pinned rows.
        runTask(store->sessions()->setSessionPinned(4, true));
        // Pinned rows are 1 (t2) and 4 (t5); the later t5 puts 4 first, giving 4, 1, 2, 3.
        QCOMPARE(listedIds(sessions), (QList<qint64>{4, 1, 2, 3}));
        QCOMPARE(sessions->find(4)->topflag, std::optional<qint64>(1));
        // Equal times keep their previous order.
        runTask(store->sessions()->setSessionPinned(3, true));
        // 4 and 3 are both t5 and stay in their previous order, so 3 goes in behind 4: 4, 3, 1, 2.
        QCOMPARE(listedIds(sessions), (QList<qint64>{4, 3, 1, 2}));
        // Unpinned rows go back among the others by time.
        runTask(store->sessions()->setSessionPinned(4, false));
        // Unpinned rows are 2 (t9) and 4 (t5), so 4 drops to last and its topflag becomes 2.
        QCOMPARE(listedIds(sessions), (QList<qint64>{3, 1, 2, 4}));
        QCOMPARE(sessions->find(4)->topflag, std::optional<qint64>(2));

        // Three operations give three single-row moves, with no reset or layout change.
        QCOMPARE(moved.count(), 3);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(layout.count(), 0);
        // Three operations but two entries: the second pin shows the same text while the first
        // toast is still up.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, (QStringList{"已置顶", "已取消置顶"}), 2000);
        const auto sent = f.http.requests(route("/chat/oper.zorq_x"));
        QCOMPARE(sent.size(), 3);
        // The bodies show pinning sends oper=21 and unpinning sends oper=22.
        QCOMPARE(sent.at(0).body, QByteArray("chatlinkid=4&oper=21"));
        QCOMPARE(sent.at(2).body, QByteArray("chatlinkid=4&oper=22"));
    }

    void pinningAListOutOfOrderSortsItWithoutAReset() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions()->list();
        QCOMPARE(listedIds(sessions), (QList<qint64>{102, 101, 103}));
        // An incoming message puts 103 on top of the pinned row, unsorted.
        f.im.push(607, QJsonObject{{"chatlinkid", 103},
                                   {"mid", 9001},
                                   {"uid", 10002},
                                   {"ct", 1},
                                   {"c", "出发了"},
                                   {"t", "2024-04-29 08:00:00"}});
        // The pushed time is in April, yet 103 is placed above pinned 102, so the list is now out
        // of order.
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(sessions), (QList<qint64>{103, 102, 101}), 5000);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        // Pinning 101 re-sorts the whole list without a reset; the loop checks that no row belongs
        // before the one above it.
        runTask(store->sessions()->setSessionPinned(101, true));
        QCOMPARE(listedIds(sessions), (QList<qint64>{102, 101, 103}));
        QCOMPARE(reset.count(), 0);
        for (int i = 1; i < sessions->count(); ++i)
            QVERIFY(!SessionOrder::before(sessions->at(i), sessions->at(i - 1)));
        QCOMPARE(sessions->rowOf(103), 2);
    }

    void pinningAChatNotListedStillConfirms() {
        auto store = signedIn();
        const QList<qint64> before = listedIds(store->sessions()->list());
        Toasts toasts(*store);
        // 999 is not listed: the list is unchanged, yet the confirmation toast is still shown.
        runTask(store->sessions()->setSessionPinned(999, true));
        QCOMPARE(listedIds(store->sessions()->list()), before);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"已置顶"}, 2000);
    }

    void muteGoesToTheFriendOrTheGroup_data() {
        QTest::addColumn<qint64>("chat");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // Chat 101 is a friend chat, muted by friend uid 10002; chat 102 is a group, muted by
        // group id 20001.
        QTest::newRow("friend") << qint64(101) << "/friend/modifyFriendPush.zorq_x"
                                << QByteArray("freeflag=1&frienduid=10002");
        QTest::newRow("group") << qint64(102) << "/group/modifyGroupPush.zorq_x"
                               << QByteArray("freeflag=1&groupid=20001");
    }

    void muteGoesToTheFriendOrTheGroup() {
        QFETCH(qint64, chat);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        auto store = signedIn();
        Toasts toasts(*store);
        runTask(store->sessions()->setSessionMuted(*store->sessions()->list()->find(chat), true));
        QCOMPARE(store->sessions()->list()->find(chat)->msgfreeflag, std::optional<qint64>(1));
        const auto sent = f.http.requests(QStringLiteral("/myzorq") + path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"已开启免打扰"}, 2000);
    }

    void unmutingUnfoldsAndMutingDoesNotFold() {
        auto store = signedIn();
        QSignalSpy folded(store->sessions(), &SessionStore::foldedChatIdsChanged);
        Toasts toasts(*store);
        // Muting alone leaves 101 unfolded.
        runTask(store->sessions()->setSessionMuted(*store->sessions()->list()->find(101), true));
        QVERIFY(!LocalPrefs::foldedChatIds().contains(101));
        store->sessions()->setSessionFolded(101, true);
        QCOMPARE(LocalPrefs::foldedChatIds(), (QSet<qint64>{101}));
        QCOMPARE(store->sessions()->foldedChatIds(), (QSet<qint64>{101}));
        runTask(store->sessions()->setSessionMuted(*store->sessions()->list()->find(101), false));
        QCOMPARE(store->sessions()->list()->find(101)->msgfreeflag, std::optional<qint64>(2));
        QVERIFY(LocalPrefs::foldedChatIds().isEmpty());
        // Two change signals: folding 101, then the unfold that unmuting caused.
        QCOMPARE(folded.count(), 2);
        store->sessions()->setSessionFolded(103, true);
        store->sessions()->setSessionFolded(103, false);
        QVERIFY(LocalPrefs::foldedChatIds().isEmpty());
        // The fold toast appears twice because a different text came between the two.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts,
                                  (QStringList{"已开启免打扰", "已折叠该聊天", "已关闭免打扰",
                                               "已折叠该聊天", "已取消折叠"}),
                                  2000);
    }

    void mutingARowWithoutPeerIdAsksNothing() {
        auto store = signedIn();
        // A copy with no bizid; the row in the list is untouched.
        ChatSession orphan = *store->sessions()->list()->find(101);
        orphan.bizid.reset();
        f.http.clearRequests();
        runTask(store->sessions()->setSessionMuted(orphan, true));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法设置免打扰"));
        // The request list was cleared just before, so no request at all was sent and the row's
        // flag stays 0.
        QVERIFY(f.http.requests().isEmpty());
        QCOMPARE(store->sessions()->list()->find(101)->msgfreeflag, std::optional<qint64>(0));
    }

    void reminderTellsTheServerOnly() {
        auto store = signedIn();
        Toasts toasts(*store);
        runTask(store->sessions()->setSessionRemind(101, false));
        runTask(store->sessions()->setSessionRemind(101, true));
        const auto sent = f.http.requests(route("/chat/modifySessionSetting.zorq_x"));
        QCOMPARE(sent.size(), 2);
        // Turning the reminder off sends flag 2; turning it on sends flag 1.
        QCOMPARE(sent.at(0).body, QByteArray("chatlinkid=101&sessionremindflag=2"));
        QCOMPARE(sent.at(1).body, QByteArray("chatlinkid=101&sessionremindflag=1"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, (QStringList{"已关闭消息提醒", "已开启消息提醒"}),
                                  2000);
    }

    void clearingEmptiesTheOpenChatAndTheRowPreview() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        // Opening chat 101 loads its 20 messages.
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 20, 5000);
        Toasts toasts(*store);

        // Another chat: the open one keeps its messages.
        runTask(store->sessions()->clearChatHistory(103));
        QCOMPARE(store->conversation()->messages()->count(), 20);
        // The preview becomes an empty string, not an absent value, and the unread count becomes
        // 0.
        QCOMPARE(store->sessions()->list()->find(103)->msgresume,
                 std::optional<QString>(QString()));
        QCOMPARE(store->sessions()->list()->find(103)->notreadcount, std::optional<qint64>(0));

        runTask(store->sessions()->clearChatHistory(101));
        QVERIFY(store->conversation()->messages()->isEmpty());
        QCOMPARE(store->sessions()->list()->find(101)->msgresume,
                 std::optional<QString>(QString()));
        // Two clears but one entry: the second toast has the same text while the first is still
        // up.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"聊天记录已清空"}, 2000);
        QCOMPARE(f.http.requests(route("/chat/oper.zorq_x")).last().body,
                 QByteArray("chatlinkid=101&oper=8"));
        // The kept session cache is written with the emptied preview.
        const auto previewsOnDisk = [] {
            QStringList previews;
            if (const auto saved = SessionCache::readNow())
                for (const ChatSession& session : saved->sessions)
                    previews.append(session.msgresume.value_or(QString()));
            return previews;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            previewsOnDisk().size() == 3 && !previewsOnDisk().join(u'\n').contains(u"周六"), 2000);
    }

    void reportingConfirms() {
        auto store = signedIn();
        Toasts toasts(*store);
        runTask(store->sessions()->reportSession(102));
        QCOMPARE(f.http.requests(route("/chat/oper.zorq_x")).last().body,
                 QByteArray("chatlinkid=102&oper=99"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"已提交投诉"}, 2000);
    }

    void aRefusalShowsTheServerTextAndChangesNothing_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("pin") << Operation::pin << "/chat/oper";
        // Mute uses the friend path because chat 101 is the friend chat.
        QTest::newRow("mute") << Operation::mute << "/friend/modifyFriendPush";
        QTest::newRow("remind") << Operation::remind << "/chat/modifySessionSetting";
        QTest::newRow("clear") << Operation::clear << "/chat/oper";
        QTest::newRow("report") << Operation::report << "/chat/oper";
    }

    void aRefusalShowsTheServerTextAndChangesNothing() {
        QFETCH(Operation, operation);
        QFETCH(QString, path);
        auto store = signedIn();
        // Loads the contacts, so an unwanted change to the friends list would show in the
        // comparison below.
        runTask(store->contacts()->refreshContacts(true));
        const QList<ChatSession> rows = store->sessions()->list()->sessions();
        const QList<Friend> friends = store->contacts()->friends()->friends();
        // Makes both forms of the operation's path fail with the same server text.
        failBoth(f.http, path.toLatin1().constData(), QStringLiteral("操作太频繁"));
        QSignalSpy toast(store->account(), &AccountStore::toastMessageChanged);
        switch (operation) {
        case Operation::pin:
            runTask(store->sessions()->setSessionPinned(103, true));
            break;
        case Operation::mute:
            runTask(
                store->sessions()->setSessionMuted(*store->sessions()->list()->find(101), true));
            break;
        case Operation::remind:
            runTask(store->sessions()->setSessionRemind(101, false));
            break;
        case Operation::clear:
            runTask(store->sessions()->clearChatHistory(101));
            break;
        case Operation::report:
            runTask(store->sessions()->reportSession(101));
            break;
        }
        // The server's text is shown as the error message exactly, with no prefix.
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("操作太频繁"));
        QCOMPARE(store->sessions()->list()->sessions(), rows);
        QCOMPARE(store->contacts()->friends()->friends(), friends);
        // wait returns false if no toast signal comes within 100 ms; a refusal must show no
        // confirmation.
        QVERIFY(!toast.wait(100));
    }
};

} // namespace settings

int main(int argc, char** argv) {
    // Both test classes run from this single executable through runTestClasses.
    return kivo::test::runTestClasses<list::TestSessionList, settings::TestChatSettings>(argc,
                                                                                         argv);
}

#include "test_session_store.moc"
