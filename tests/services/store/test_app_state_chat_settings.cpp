// The chat-information sheet's operations: pin, mute, fold, reminder, clear,
// report and remark, their toasts and local changes, and the session order
// that pinning re-applies.

#include "services/store/session_order.h"
#include "settings/local_prefs.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// Prefixes the API root to a fake route. The path is read as Latin-1, so it has to be plain ASCII.
QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// Fails an operation on both of the paths the client tries.
void failBoth(fakezorq::FakeZorq& http, const char* path, const QString& message) {
    // Both the .zorq_x form and the bare form are set to the same failure, so the refusal comes
    // back whichever form the client tries.
    http.setReply(route(path) + QStringLiteral(".zorq_x"), Reply::failure(message));
    http.setReply(route(path), Reply::failure(message));
}

// Every toast text the store shows, in order. The store announces a change
// of text only: the same text shown again while it is still up is one entry.
struct Toasts {
    QStringList texts;
    // Owned by the struct: when a Toasts goes out of scope, this object is destroyed and the
    // connection ends, so the lambda cannot run with a dead this.
    QObject context; // ends the connection with the recorder
    explicit Toasts(AppState& store) {
        QObject::connect(&store, &AppState::toastMessageChanged, &context, [this, &store] {
            // Empty text means a toast was cleared. Cleared toasts are skipped, so only shown
            // texts are recorded.
            if (!store.toastMessage().isEmpty()) texts << store.toastMessage();
        });
    }
};

// Chooses which chat-settings call the refusal test makes.
enum class Operation { pin, mute, remind, clear, report, remark };

} // namespace

// Registered so that Operation can be used as a QTest data column.
Q_DECLARE_METATYPE(Operation)

class TestAppStateChatSettings : public QObject {
    Q_OBJECT

    StoreFixture f;

    // A 30-second toast time keeps every toast up until the test ends. Because of this, a repeated
    // text is not announced again, which is why the expected lists below hold one entry for two
    // identical toasts in a row.
    std::unique_ptr<AppState> signedIn() {
        AppStateOptions options = f.options();
        // Toasts stay up for the whole test, so that none is missed.
        options.timings.toastDuration = std::chrono::seconds(30);
        auto store = std::make_unique<AppState>(options);
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        return store;
    }

    // Replaces the chat-list reply and forces a refresh, so the store lists exactly these rows.
    void useChatList(AppState& store, const QJsonArray& rows) {
        f.http.setReply(route("/chat/list"), Reply::success(rows));
        runTask(store.refreshSessions(true));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Pinned rows come first, newest time first; unpinned rows follow by time. Pinning 4 (t5) puts
    // it above 1 (t2). Pinning 3 (t5, equal to 4) keeps 4 in front. Unpinning 4 leaves 3 and 1
    // pinned, then 2 (t9) and 4 (t5).
    void pinningReappliesTheSessionOrderByMovingOneRow() {
        auto store = signedIn();
        // 1 pinned (t2); 2 (t9); 3 and 4 share t5.
        useChatList(*store, {sessionRowJson(1, "2024-01-02", 1), sessionRowJson(2, "2024-01-09"),
                             sessionRowJson(3, "2024-01-05"), sessionRowJson(4, "2024-01-05")});
        auto* sessions = store->sessions();
        QCOMPARE(listedIds(sessions), (QList<qint64>{1, 2, 3, 4}));
        QSignalSpy moved(sessions, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        QSignalSpy layout(sessions, &QAbstractItemModel::layoutChanged);
        Toasts toasts(*store);

        // The later time first among the pinned rows.
        runTask(store->setSessionPinned(4, true));
        QCOMPARE(listedIds(sessions), (QList<qint64>{4, 1, 2, 3}));
        QCOMPARE(sessions->find(4)->topflag, std::optional<qint64>(1));
        // Equal times keep their previous order.
        runTask(store->setSessionPinned(3, true));
        QCOMPARE(listedIds(sessions), (QList<qint64>{4, 3, 1, 2}));
        // Unpinned rows go back among the others by time.
        runTask(store->setSessionPinned(4, false));
        QCOMPARE(listedIds(sessions), (QList<qint64>{3, 1, 2, 4}));
        QCOMPARE(sessions->find(4)->topflag, std::optional<qint64>(2));

        // Each of the three changes moves a single row and is reported as rowsMoved, never as a
        // reset or a layout change.
        QCOMPARE(moved.count(), 3);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(layout.count(), 0);
        // The two pins in a row show the same text while it is still up, so they make one entry;
        // the unpin adds the second.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, (QStringList{"已置顶", "已取消置顶"}), 2000);
        const auto sent = f.http.requests(route("/chat/oper.zorq_x"));
        // Pinning 4, pinning 3 and unpinning 4 make three requests: oper 21 pins and oper 22
        // unpins.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).body, QByteArray("chatlinkid=4&oper=21"));
        QCOMPARE(sent.at(2).body, QByteArray("chatlinkid=4&oper=22"));
    }

    // The 607 message moves 103 above the pinned 102, leaving the list out of order. Pinning 101
    // then has to sort the whole list into 102, 101, 103 without a reset.
    void pinningAListOutOfOrderSortsItWithoutAReset() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        auto* sessions = store->sessions();
        QCOMPARE(listedIds(sessions), (QList<qint64>{102, 101, 103}));
        // An incoming message puts 103 on top of the pinned row, unsorted.
        f.im.push(607, QJsonObject{{"chatlinkid", 103},
                                   {"mid", 9001},
                                   {"uid", 10002},
                                   {"ct", 1},
                                   {"c", "出发了"},
                                   {"t", "2024-04-29 08:00:00"}});
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(sessions), (QList<qint64>{103, 102, 101}), 5000);
        QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
        runTask(store->setSessionPinned(101, true));
        QCOMPARE(listedIds(sessions), (QList<qint64>{102, 101, 103}));
        QCOMPARE(reset.count(), 0);
        // Checked with the store's own comparator: no row may sort before the row above it.
        for (int i = 1; i < sessions->count(); ++i)
            QVERIFY(!SessionOrder::before(sessions->at(i), sessions->at(i - 1)));
        QCOMPARE(sessions->rowOf(103), 2);
    }

    // Pinning an id that is not listed leaves the rows as they were, but the pinned toast is still
    // shown.
    void pinningAChatNotListedStillConfirms() {
        auto store = signedIn();
        const QList<qint64> before = listedIds(store->sessions());
        Toasts toasts(*store);
        runTask(store->setSessionPinned(999, true));
        QCOMPARE(listedIds(store->sessions()), before);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"已置顶"}, 2000);
    }

    // Chat 101 is a friend and 102 a group. Muting sends freeflag 1, with the peer's id given as
    // frienduid or groupid, to that kind's own route.
    void muteGoesToTheFriendOrTheGroup_data() {
        QTest::addColumn<qint64>("chat");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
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
        runTask(store->setSessionMuted(*store->sessions()->find(chat), true));
        QCOMPARE(store->sessions()->find(chat)->msgfreeflag, std::optional<qint64>(1));
        const auto sent = f.http.requests(QStringLiteral("/myzorq") + path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"已开启免打扰"}, 2000);
    }

    // Muting does not fold the chat. Folding is a local preference, and unmuting clears it.
    // foldedChatIdsChanged fires twice here, once for folding 101 and once for the unmute. Folding
    // 103 again shows its toast a second time, because a different text came in between.
    void unmutingUnfoldsAndMutingDoesNotFold() {
        auto store = signedIn();
        QSignalSpy folded(store.get(), &AppState::foldedChatIdsChanged);
        Toasts toasts(*store);
        runTask(store->setSessionMuted(*store->sessions()->find(101), true));
        QVERIFY(!LocalPrefs::foldedChatIds().contains(101));
        store->setSessionFolded(101, true);
        QCOMPARE(LocalPrefs::foldedChatIds(), (QSet<qint64>{101}));
        QCOMPARE(store->foldedChatIds(), (QSet<qint64>{101}));
        runTask(store->setSessionMuted(*store->sessions()->find(101), false));
        QCOMPARE(store->sessions()->find(101)->msgfreeflag, std::optional<qint64>(2));
        QVERIFY(LocalPrefs::foldedChatIds().isEmpty());
        QCOMPARE(folded.count(), 2);
        store->setSessionFolded(103, true);
        store->setSessionFolded(103, false);
        QVERIFY(LocalPrefs::foldedChatIds().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts,
                                  (QStringList{"已开启免打扰", "已折叠该聊天", "已关闭免打扰",
                                               "已折叠该聊天", "已取消折叠"}),
                                  2000);
    }

    // With bizid removed, the store cannot name the peer. It sets an error, sends no request and
    // leaves msgfreeflag at 0.
    void mutingARowWithoutPeerIdAsksNothing() {
        auto store = signedIn();
        ChatSession orphan = *store->sessions()->find(101);
        orphan.bizid.reset();
        // Clearing the requests first makes any request sent by the mute visible in the empty
        // check.
        f.http.clearRequests();
        runTask(store->setSessionMuted(orphan, true));
        QCOMPARE(store->errorMessage(), QStringLiteral("无法设置免打扰"));
        QVERIFY(f.http.requests().isEmpty());
        QCOMPARE(store->sessions()->find(101)->msgfreeflag, std::optional<qint64>(0));
    }

    // Turning the reminder off sends flag 2 and turning it on sends flag 1. Only the server is
    // told, and each change shows its own toast.
    void reminderTellsTheServerOnly() {
        auto store = signedIn();
        Toasts toasts(*store);
        runTask(store->setSessionRemind(101, false));
        runTask(store->setSessionRemind(101, true));
        const auto sent = f.http.requests(route("/chat/modifySessionSetting.zorq_x"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).body, QByteArray("chatlinkid=101&sessionremindflag=2"));
        QCOMPARE(sent.at(1).body, QByteArray("chatlinkid=101&sessionremindflag=1"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, (QStringList{"已关闭消息提醒", "已开启消息提醒"}),
                                  2000);
    }

    // Clearing another chat empties that chat's preview and unread count but leaves the open
    // chat's 20 messages. Clearing the open chat empties its messages and sends oper 8.
    void clearingEmptiesTheOpenChatAndTheRowPreview() {
        auto store = signedIn();
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), 20, 5000);
        Toasts toasts(*store);

        // Another chat: the open one keeps its messages.
        runTask(store->clearChatHistory(103));
        QCOMPARE(store->messages()->count(), 20);
        QCOMPARE(store->sessions()->find(103)->msgresume, std::optional<QString>(QString()));
        QCOMPARE(store->sessions()->find(103)->notreadcount, std::optional<qint64>(0));

        runTask(store->clearChatHistory(101));
        QVERIFY(store->messages()->isEmpty());
        QCOMPARE(store->sessions()->find(101)->msgresume, std::optional<QString>(QString()));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"聊天记录已清空"}, 2000);
        QCOMPARE(f.http.requests(route("/chat/oper.zorq_x")).last().body,
                 QByteArray("chatlinkid=101&oper=8"));
        // The kept session cache is written with the emptied preview.
        QTRY_VERIFY_WITH_TIMEOUT(
            !UserDefaults::stringValue(QStringLiteral("kivo.sessionCache.v1")).contains(u"周六"),
            2000);
    }

    // Reporting sends oper 99 for the chat and shows a toast.
    void reportingConfirms() {
        auto store = signedIn();
        Toasts toasts(*store);
        runTask(store->reportSession(102));
        QCOMPARE(f.http.requests(route("/chat/oper.zorq_x")).last().body,
                 QByteArray("chatlinkid=102&oper=99"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"已提交投诉"}, 2000);
    }

    // Row 7 is a group that shares bizid 10002 with one-to-one row 8 and is listed first. Only row
    // 8 takes the remark; the group keeps its own name.
    void remarkRenamesTheFriendAndTheOneToOneRowOnly() {
        auto store = signedIn();
        // A group whose id equals the friend's uid, listed first.
        QJsonObject group = sessionRowJson(7, "2024-09-01");
        group.insert(QStringLiteral("chatmode"), 2);
        group.insert(QStringLiteral("bizid"), 10002);
        QJsonObject chat = sessionRowJson(8, "2024-08-01");
        chat.insert(QStringLiteral("bizid"), 10002);
        useChatList(*store, {group, chat});
        runTask(store->refreshContacts(true));
        QVERIFY(store->friends()->find(10002));
        QSignalSpy friendChanged(store->friends(), &QAbstractItemModel::dataChanged);
        Toasts toasts(*store);

        runTask(store->updateFriendRemark(10002, QStringLiteral("雷雷")));
        QCOMPARE(store->friends()->find(10002)->remarkname, std::optional<QString>("雷雷"));
        QCOMPARE(store->friends()->data(store->friends()->index(0), Qt::DisplayRole).toString(),
                 QStringLiteral("雷雷"));
        // The friend's change is announced once, as a single dataChanged.
        QCOMPARE(friendChanged.count(), 1);
        QCOMPARE(store->sessions()->find(8)->name, std::optional<QString>("雷雷"));
        QCOMPARE(store->sessions()->find(7)->name, std::optional<QString>("会话7"));

        // An empty remark clears the friend's remark but keeps the row's name.
        runTask(store->updateFriendRemark(10002, QString()));
        QCOMPARE(store->friends()->find(10002)->remarkname, std::nullopt);
        QCOMPARE(store->sessions()->find(8)->name, std::optional<QString>("雷雷"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"备注已更新"}, 2000);
        // The remark is sent in the form body as UTF-8 percent-encoding.
        QCOMPARE(f.http.requests(route("/friend/modifyRemarkname.zorq_x")).first().body,
                 QByteArray("frienduid=10002&remarkname=%E9%9B%B7%E9%9B%B7"));
    }

    void aRefusalShowsTheServerTextAndChangesNothing_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("pin") << Operation::pin << "/chat/oper";
        QTest::newRow("mute") << Operation::mute << "/friend/modifyFriendPush";
        QTest::newRow("remind") << Operation::remind << "/chat/modifySessionSetting";
        QTest::newRow("clear") << Operation::clear << "/chat/oper";
        QTest::newRow("report") << Operation::report << "/chat/oper";
        QTest::newRow("remark") << Operation::remark << "/friend/modifyRemarkname";
    }

    // The server's refusal text becomes errorMessage. Rows and friends compare equal to the
    // snapshots, and no toast appears within 100 ms.
    void aRefusalShowsTheServerTextAndChangesNothing() {
        QFETCH(Operation, operation);
        QFETCH(QString, path);
        auto store = signedIn();
        // Contacts are loaded before the snapshot so that friend 10002 exists for the remark row.
        runTask(store->refreshContacts(true));
        const QList<ChatSession> rows = store->sessions()->sessions();
        const QList<Friend> friends = store->friends()->friends();
        failBoth(f.http, path.toLatin1().constData(), QStringLiteral("操作太频繁"));
        QSignalSpy toast(store.get(), &AppState::toastMessageChanged);
        switch (operation) {
        case Operation::pin:
            runTask(store->setSessionPinned(103, true));
            break;
        case Operation::mute:
            runTask(store->setSessionMuted(*store->sessions()->find(101), true));
            break;
        case Operation::remind:
            runTask(store->setSessionRemind(101, false));
            break;
        case Operation::clear:
            runTask(store->clearChatHistory(101));
            break;
        case Operation::report:
            runTask(store->reportSession(101));
            break;
        case Operation::remark:
            runTask(store->updateFriendRemark(10002, QStringLiteral("雷雷")));
            break;
        }
        QCOMPARE(store->errorMessage(), QStringLiteral("操作太频繁"));
        QCOMPARE(store->sessions()->sessions(), rows);
        QCOMPARE(store->friends()->friends(), friends);
        QVERIFY(!toast.wait(100));
    }
};

QTEST_MAIN(TestAppStateChatSettings)
#include "test_app_state_chat_settings.moc"
