// Friends and groups: both lists and their throttle, and a friend's remark
// name with the chat row it renames.

#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/navigation.h"
#include "services/store/session_store.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// Prefixes the app's route root; for example, route("/chat/list") gives "/myzorq/chat/list".
QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// Every toast text the store shows, in order. The store announces a change
// of text only: the same text shown again while it is still up is one entry.
struct Toasts {
    QStringList texts;
    QObject context; // ends the connection with the recorder
    // Records the toast's text each time it changes. An empty text, meaning the toast was hidden,
    // is not recorded.
    explicit Toasts(AppState& store) {
        QObject::connect(store.account(), &AccountStore::toastMessageChanged, &context,
                         [this, &store] {
                             if (!store.account()->toastMessage().isEmpty())
                                 texts << store.account()->toastMessage();
                         });
    }
};

// A group chat of the chat list, of the group `group`.
QJsonObject groupChatJson(qint64 id, const char* sendtime, qint64 group) {
    // A session row turned into a group chat: chatmode is set to 2 and bizid to the group's id.
    QJsonObject chat = sessionRowJson(id, sendtime);
    chat.insert(QStringLiteral("chatmode"), 2);
    chat.insert(QStringLiteral("bizid"), group);
    return chat;
}

// The friends' uids in the model's order.
QList<qint64> friendUids(const FriendListModel* model) {
    QList<qint64> out;
    for (const Friend& row : model->friends())
        out << row.uid;
    return out;
}

// The group ids in the model's row order.
QList<qint64> groupIds(const GroupListModel* model) {
    QList<qint64> out;
    for (int row = 0; row < model->count(); ++row)
        out << model->at(row).groupid;
    return out;
}

} // namespace

class TestContactsStore : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Builds its own store instead of using the fixture's, so the long toast duration applies. It
    // then signs in with the demo account, which loads the contacts.
    std::unique_ptr<AppState> signedIn() {
        AppStateOptions options = f.options();
        // Toasts stay up for the whole test, so that none is missed.
        options.timings.toastDuration = std::chrono::seconds(30);
        auto store = std::make_unique<AppState>(options);
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        return store;
    }

    // Replaces the chat list the server answers and forces a refresh, so the store's session list
    // holds exactly these rows.
    void useChatList(AppState& store, const QJsonArray& rows) {
        f.http.setReply(route("/chat/list"), Reply::success(rows));
        runTask(store.sessions()->refreshSessions(true));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Sign-in makes two mailList calls, and the friends come in the demo world's order, starting
    // with lilei. A refresh that is not forced does nothing until the fake clock moves 301 seconds
    // on. Every refresh that runs makes two more calls, and a forced one runs at once.
    void bothListsLoadAtSignInAndAgainOnlyWhenDue() {
        auto store = signedIn();
        ContactsStore* contacts = store->contacts();
        QList<qint64> demoFriends;
        for (const auto& [uid, remark] : fakezorq::DemoWorld::demoFriends())
            demoFriends << uid;
        QCOMPARE(demoFriends.first(), fakezorq::DemoWorld::lilei().uid);
        QCOMPARE(friendUids(contacts->friends()), demoFriends);
        QCOMPARE(groupIds(contacts->groups()).size(), 2);
        const int loads = f.http.callCount(route("/chat/mailList"));
        QCOMPARE(loads, 2);

        runTask(contacts->refreshContacts(false));
        QCOMPARE(f.http.callCount(route("/chat/mailList")), loads);
        f.clock = f.clock.addSecs(301);
        runTask(contacts->refreshContacts(false));
        QCOMPARE(f.http.callCount(route("/chat/mailList")), loads + 2);
        runTask(contacts->refreshContacts(true));
        QCOMPARE(f.http.callCount(route("/chat/mailList")), loads + 4);
    }

    // A failed forced reload keeps both lists as they were and sets no error message.
    void aFailedReloadKeepsBothListsAndShowsNothing() {
        auto store = signedIn();
        ContactsStore* contacts = store->contacts();
        const QList<qint64> friends = friendUids(contacts->friends());
        const QList<qint64> groups = groupIds(contacts->groups());
        f.http.setReply(route("/chat/mailList"), Reply::failure(QStringLiteral("服务繁忙")));
        runTask(contacts->refreshContacts(true));
        QCOMPARE(friendUids(contacts->friends()), friends);
        QCOMPARE(groupIds(contacts->groups()), groups);
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // Group chat 7 and one-to-one chat 8 both have bizid 10002, the friend's uid. The remark
    // renames the friend, with one dataChanged, and chat 8 only. Clearing the remark empties the
    // friend's remark but leaves chat 8 named 雷雷.
    void remarkRenamesTheFriendAndTheOneToOneRowOnly() {
        auto store = signedIn();
        // A group whose id equals the friend's uid, listed first.
        const QJsonObject group = groupChatJson(7, "2024-09-01", 10002);
        QJsonObject chat = sessionRowJson(8, "2024-08-01");
        chat.insert(QStringLiteral("bizid"), 10002);
        // Its member's group list holds it too: the chat list asks the
        // contacts for nothing more.
        f.http.setReply(route("/chat/mailList"),
                        Reply::success(QJsonObject{
                            {"fd", QJsonArray{QJsonObject{{"uid", 10002}, {"nick", "李雷"}}}},
                            {"group", QJsonArray{QJsonObject{{"groupid", 10002}}}}}));
        // The contacts load before the chat list and again after it, so both the friend and the
        // group are listed when the remark changes.
        runTask(store->contacts()->refreshContacts(true));
        useChatList(*store, {group, chat});
        runTask(store->contacts()->refreshContacts(true));
        QVERIFY(store->contacts()->friends()->find(10002));
        QSignalSpy friendChanged(store->contacts()->friends(), &QAbstractItemModel::dataChanged);
        Toasts toasts(*store);

        runTask(store->contacts()->updateFriendRemark(10002, QStringLiteral("雷雷")));
        QCOMPARE(store->contacts()->friends()->find(10002)->remarkname,
                 std::optional<QString>("雷雷"));
        // The friend's display text now shows the remark instead of the nick.
        QCOMPARE(store->contacts()
                     ->friends()
                     ->data(store->contacts()->friends()->index(0), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("雷雷"));
        QCOMPARE(friendChanged.count(), 1);
        QCOMPARE(store->sessions()->list()->find(8)->name, std::optional<QString>("雷雷"));
        QCOMPARE(store->sessions()->list()->find(7)->name, std::optional<QString>("会话7"));

        // An empty remark clears the friend's remark but keeps the row's name.
        runTask(store->contacts()->updateFriendRemark(10002, QString()));
        QCOMPARE(store->contacts()->friends()->find(10002)->remarkname, std::nullopt);
        QCOMPARE(store->sessions()->list()->find(8)->name, std::optional<QString>("雷雷"));
        // Both updates show the same toast text, and it is recorded once, as Toasts describes.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"备注已更新"}, 2000);
        // Only the first request's body is checked: the uid and the UTF-8 remark, percent-encoded.
        QCOMPARE(f.http.requests(route("/friend/modifyRemarkname.zorq_x")).first().body,
                 QByteArray("frienduid=10002&remarkname=%E9%9B%B7%E9%9B%B7"));
    }

    // When the server refuses, its text becomes the error message, chat rows and friends stay
    // equal to their earlier copies, and no toast appears within 100.
    void aRefusedRemarkShowsTheServerTextAndChangesNothing() {
        auto store = signedIn();
        runTask(store->contacts()->refreshContacts(true));
        const QList<ChatSession> rows = store->sessions()->list()->sessions();
        const QList<Friend> friends = store->contacts()->friends()->friends();
        f.http.setReply(route("/friend/modifyRemarkname.zorq_x"),
                        Reply::failure(QStringLiteral("操作太频繁")));
        f.http.setReply(route("/friend/modifyRemarkname"),
                        Reply::failure(QStringLiteral("操作太频繁")));
        QSignalSpy toast(store->account(), &AccountStore::toastMessageChanged);
        runTask(store->contacts()->updateFriendRemark(10002, QStringLiteral("雷雷")));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("操作太频繁"));
        QCOMPARE(store->sessions()->list()->sessions(), rows);
        QCOMPARE(store->contacts()->friends()->friends(), friends);
        QVERIFY(!toast.wait(100));
    }

    void aGroupChatTheGroupListLacksReloadsTheContactsOnce() {
        auto store = signedIn();
        const QString mailList = route("/chat/mailList");
        // The prefix of the log line written each time the contacts finish loading.
        const QString loaded = QStringLiteral("[contacts] friends=");
        LogCapture log;
        const int loads = f.http.callCount(mailList);
        // A group chat the server goes on listing though the groups it
        // answers never hold it (a group the user left, say).
        const QJsonObject left = groupChatJson(7, "2024-09-01", 29999);
        f.http.setReply(route("/chat/list"), Reply::success(QJsonArray{left}));

        runTask(store->sessions()->refreshSessions(true));
        // The log is captured only after sign-in, so this one line is the reload set off by the
        // unknown group.
        QTRY_COMPARE_WITH_TIMEOUT(log.linesStartingWith(loaded).size(), 1, 5000);
        QCOMPARE(f.http.callCount(mailList), loads + 2);
        // With the contacts idle, each further chat list asks for nothing.
        for (int reload = 0; reload < 3; ++reload)
            runTask(store->sessions()->refreshSessions(true));
        // Repeated chat lists with the same unknown group set off no further loads.
        QCOMPARE(f.http.callCount(mailList), loads + 2);
        QCOMPARE(log.linesStartingWith(loaded).size(), 1);
        QVERIFY(!store->contacts()->groups()->find(29999));

        // Signed in again, the group is sought afresh once the contacts have
        // loaded.
        runTask(store->account()->logout());
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        // Signing in again loads the contacts as usual, which makes two calls.
        QCOMPARE(f.http.callCount(mailList), loads + 4);
        runTask(store->sessions()->refreshSessions(true));
        // Three lines: the first sought reload, the sign-in load, and the reload sought again
        // after signing in.
        QTRY_COMPARE_WITH_TIMEOUT(log.linesStartingWith(loaded).size(), 3, 5000);
        QCOMPARE(f.http.callCount(mailList), loads + 6);
    }

    void aFailedReloadForAGroupChatIsTriedAgainByTheNextChatList() {
        auto store = signedIn();
        const QString mailList = route("/chat/mailList");
        LogCapture log;
        const int loads = f.http.callCount(mailList);
        const QJsonObject fresh = groupChatJson(7, "2024-09-01", 29998);
        f.http.setReply(route("/chat/list"), Reply::success(QJsonArray{fresh}));
        // The next two mailList calls, the ones of the reload the group chat sets off, both fail.
        f.http.replyNth(mailList, loads + 1, Reply::failure(QStringLiteral("服务繁忙")));
        f.http.replyNth(mailList, loads + 2, Reply::failure(QStringLiteral("服务繁忙")));

        runTask(store->sessions()->refreshSessions(true));
        QTRY_VERIFY_WITH_TIMEOUT(log.anyStartsWith(QStringLiteral("[contacts] refresh failed")),
                                 5000);
        QCOMPARE(f.http.callCount(mailList), loads + 2);
        // The server now lists the group among the user's.
        f.http.setReply(mailList, Reply::success(QJsonObject{
                                      {"fd", QJsonArray{}},
                                      {"group", QJsonArray{QJsonObject{{"groupid", 29998}}}}}));
        // After the failure the next chat list seeks the group again, and this time the answer
        // lists it.
        runTask(store->sessions()->refreshSessions(true));
        QTRY_VERIFY_WITH_TIMEOUT(store->contacts()->groups()->find(29998), 5000);
        QCOMPARE(f.http.callCount(mailList), loads + 4);
    }

    // Friends go out in the friend list's order, followed by strangers in ascending order. The
    // name joins the display names of the first three selected friends with 、 and adds 等 when
    // there are more than three selected. A remark wins over a nick, a friend with neither is
    // named 用户 plus the uid, and a stranger adds no name.
    void uidsGoOutInStoreOrderAndNameTheFirstThree_data() {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<QList<qint64>>("sent");
        QTest::addColumn<QString>("name");
        QTest::newRow("two, picked backwards")
            << QList<qint64>{10004, 10002} << QList<qint64>{10002, 10004}
            << QStringLiteral("李雷、Zoe");
        QTest::newRow("three") << QList<qint64>{10002, 10003, 10004}
                               << QList<qint64>{10002, 10003, 10004}
                               << QStringLiteral("李雷、韩梅梅、Zoe");
        QTest::newRow("four") << QList<qint64>{10005, 10004, 10003, 10002}
                              << QList<qint64>{10002, 10003, 10004, 10005}
                              << QStringLiteral("李雷、韩梅梅、Zoe等");
        QTest::newRow("no nick nor remark")
            << QList<qint64>{10009} << QList<qint64>{10009} << QStringLiteral("用户10009");
        QTest::newRow("a remark") << QList<qint64>{10008} << QList<qint64>{10008}
                                  << QStringLiteral("老板");
        QTest::newRow("strangers after friends, ascending")
            << QList<qint64>{99, 10008, 5} << QList<qint64>{10008, 5, 99} << QStringLiteral("老板");
        QTest::newRow("four strangers") << QList<qint64>{99, 98, 97, 96}
                                        << QList<qint64>{96, 97, 98, 99} << QStringLiteral("等");
    }

    void uidsGoOutInStoreOrderAndNameTheFirstThree() {
        QFETCH(QList<qint64>, selected);
        QFETCH(QList<qint64>, sent);
        QFETCH(QString, name);
        auto store = signedIn();
        // The selection is an unordered set, so any order in the results comes from the store.
        const QSet<qint64> set(selected.begin(), selected.end());
        QCOMPARE(store->contacts()->orderedUids(set), sent);
        QCOMPARE(store->contacts()->defaultGroupName(set), name);
    }

    // The request sends the name percent-encoded and the uids joined by commas. The new group is
    // listed under kFirstCreatedGroupId, its chat is selected, and the tab moves from groups to
    // chat.
    void aNewGroupOpensItsChat() {
        auto store = signedIn();
        store->navigation()->setSelectedTab(Navigation::Tab::groups);
        const auto outcome =
            runTask(store->contacts()->createGroup(QStringLiteral("周末 + 爬山"), {10002, 10006}));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->failure, std::nullopt);
        QVERIFY(!outcome.value->withoutId);
        const qint64 groupid = fakezorq::DemoWorld::kFirstCreatedGroupId;
        QVERIFY(store->contacts()->groups()->find(groupid));
        QCOMPARE(
            f.http.requests(route("/chat/createGroup.zorq_x")).first().body,
            QByteArray("name=%E5%91%A8%E6%9C%AB%20%2B%20%E7%88%AC%E5%B1%B1&uidList=10002,10006"));
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->selectedSession(), 5000);
        QCOMPARE(store->conversation()->selectedSession()->bizid.value_or(0), groupid);
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::chat);
    }

    // An answer with no group id is still a success. It is reported as withoutId, shows the toast,
    // reloads the contacts with two calls, and activates no chat.
    void aCreationWithoutIdToastsAndOpensNothing() {
        auto store = signedIn();
        Toasts toasts(*store);
        f.http.setReply(route("/chat/createGroup.zorq_x"), Reply::success(QJsonObject{}));
        const int loads = f.http.callCount(route("/chat/mailList"));
        const int activations = f.http.callCount(route("/chat/actChat"));
        const auto outcome = runTask(store->contacts()->createGroup(QStringLiteral("x"), {10002}));
        QVERIFY(outcome.value && outcome.value->withoutId);
        QCOMPARE(outcome.value->failure, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"创建成功，请在群聊列表中查看"}, 2000);
        QCOMPARE(f.http.callCount(route("/chat/mailList")), loads + 2);
        QCOMPARE(f.http.callCount(route("/chat/actChat")), activations);
    }

    void aGroupNotListedYetOpensThroughActivation_data() {
        QTest::addColumn<bool>("activates");
        QTest::newRow("activation answers") << true;
        QTest::newRow("activation fails") << false;
    }

    // The id "777" from data.g is not in the group list, so the store activates the chat with
    // groupid=777. On success session 103 is selected. On failure nothing is selected, and in both
    // cases no error message is set.
    void aGroupNotListedYetOpensThroughActivation() {
        QFETCH(bool, activates);
        auto store = signedIn();
        f.http.setReply(route("/chat/createGroup.zorq_x"),
                        Reply::success(QJsonObject{{"data", QJsonObject{{"g", "777"}}}}));
        QJsonObject chat = sessionRowJson(103, "2024-09-01");
        chat.insert(QStringLiteral("chatmode"), 2);
        chat.insert(QStringLiteral("bizid"), 20002);
        f.http.setReply(route("/chat/actChat"), activates
                                                    ? Reply::success(chat)
                                                    : Reply::failure(QStringLiteral("无权限")));
        const auto outcome = runTask(store->contacts()->createGroup(QStringLiteral("x"), {10002}));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->failure, std::nullopt);
        QCOMPARE(f.http.requests(route("/chat/actChat")).first().query, QByteArray("groupid=777"));
        if (activates) {
            QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 103, 5000);
        } else {
            QVERIFY(!store->conversation()->selectedSession());
        }
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // A refused creation returns the server's text as its failure, sets no account error, and
    // reloads no contacts.
    void aRefusedCreationReturnsItsTextAndReloadsNothing() {
        auto store = signedIn();
        f.http.setReply(route("/chat/createGroup.zorq_x"),
                        Reply::failure(QStringLiteral("群名称不合法")));
        const int loads = f.http.callCount(route("/chat/mailList"));
        const auto outcome = runTask(store->contacts()->createGroup(QStringLiteral("x"), {10002}));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->failure, std::optional<QString>("群名称不合法"));
        QCOMPARE(f.http.callCount(route("/chat/mailList")), loads);
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    void aFriendRequestToastsOnlyWhenSent_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sent") << true;
        QTest::newRow("refused") << false;
    }

    // The greeting is sent without trimming, so its spaces are encoded as %20. The toast appears
    // only when the request succeeds. A refusal is returned as the failure, and neither case sets
    // an error message.
    void aFriendRequestToastsOnlyWhenSent() {
        QFETCH(bool, accepted);
        auto store = signedIn();
        Toasts toasts(*store);
        if (!accepted)
            f.http.setReply(route("/chat/friendApply.zorq_x"),
                            Reply::failure(QStringLiteral("对方已拒绝")));
        const auto failure = runTask(store->contacts()->applyFriend(10020, QStringLiteral(" hi ")));
        QVERIFY(failure.value);
        QCOMPARE(*failure.value,
                 accepted ? std::nullopt : std::optional<QString>(QStringLiteral("对方已拒绝")));
        QCOMPARE(f.http.requests(route("/chat/friendApply.zorq_x")).first().body,
                 QByteArray("friendperm=2&greet=%20hi%20&touid=10020"));
        if (accepted) {
            QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"已发送好友申请"}, 2000);
        } else {
            // qWaitFor must time out after 100, meaning no toast text appeared.
            QVERIFY(!QTest::qWaitFor([&] { return !toasts.texts.isEmpty(); }, 100));
        }
        QVERIFY(store->account()->errorMessage().isEmpty());
    }
};

// Runs TestContactsStore as the executable's only test class.
QTEST_MAIN(TestContactsStore)
#include "test_contacts_store.moc"
