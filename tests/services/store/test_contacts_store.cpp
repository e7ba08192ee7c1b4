// Friends and groups: both lists and their throttle, and a friend's remark
// name with the chat row it renames.

#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/session_store.h"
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

QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// Every toast text the store shows, in order. The store announces a change
// of text only: the same text shown again while it is still up is one entry.
struct Toasts {
    QStringList texts;
    QObject context; // ends the connection with the recorder
    explicit Toasts(AppState& store) {
        QObject::connect(store.account(), &AccountStore::toastMessageChanged, &context,
                         [this, &store] {
                             if (!store.account()->toastMessage().isEmpty())
                                 texts << store.account()->toastMessage();
                         });
    }
};

QList<qint64> friendUids(const FriendListModel* model) {
    QList<qint64> out;
    for (const Friend& row : model->friends())
        out << row.uid;
    return out;
}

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
        runTask(store.sessions()->refreshSessions(true));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void bothListsLoadAtSignInAndAgainOnlyWhenDue() {
        auto store = signedIn();
        ContactsStore* contacts = store->contacts();
        QCOMPARE(friendUids(contacts->friends()), QList<qint64>{fakezorq::DemoWorld::lilei().uid});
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

    void remarkRenamesTheFriendAndTheOneToOneRowOnly() {
        auto store = signedIn();
        // A group whose id equals the friend's uid, listed first.
        QJsonObject group = sessionRowJson(7, "2024-09-01");
        group.insert(QStringLiteral("chatmode"), 2);
        group.insert(QStringLiteral("bizid"), 10002);
        QJsonObject chat = sessionRowJson(8, "2024-08-01");
        chat.insert(QStringLiteral("bizid"), 10002);
        useChatList(*store, {group, chat});
        runTask(store->contacts()->refreshContacts(true));
        QVERIFY(store->contacts()->friends()->find(10002));
        QSignalSpy friendChanged(store->contacts()->friends(), &QAbstractItemModel::dataChanged);
        Toasts toasts(*store);

        runTask(store->contacts()->updateFriendRemark(10002, QStringLiteral("雷雷")));
        QCOMPARE(store->contacts()->friends()->find(10002)->remarkname,
                 std::optional<QString>("雷雷"));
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
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"备注已更新"}, 2000);
        QCOMPARE(f.http.requests(route("/friend/modifyRemarkname.zorq_x")).first().body,
                 QByteArray("frienduid=10002&remarkname=%E9%9B%B7%E9%9B%B7"));
    }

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
};

QTEST_MAIN(TestContactsStore)
#include "test_contacts_store.moc"
