// The demo world as its members see it, with the real store signed in as
// one account: a remark names the chat wherever the name is shown.

#include "fakezorq/demo_world.h"
#include "network/api/api_chat.h"
#include "network/api/api_contacts_groups.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/session_store.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoWorld;

class TestDemoWorldMembers : public QObject {
    Q_OBJECT

    StoreFixture f;

    // The chat's row as the server lists it now.
    static std::optional<ChatSession> rowAfterReload(AppState& store, qint64 chat) {
        runTask(store.sessions()->refreshSessions(true));
        return store.sessions()->list()->find(chat);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void aRemarkNamesTheChatAfterAReload_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("friendUid");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("shown");
        QTest::newRow("demo names lilei") << "demo" << qint64(10002) << "小李"
                                          << "小李";
        QTest::newRow("lilei names demo") << "lilei" << qint64(10001) << "老同学"
                                          << "老同学";
        QTest::newRow("a shipped remark cleared gives the nick back")
            << "demo" << qint64(10008) << ""
            << "张伟";
    }

    void aRemarkNamesTheChatAfterAReload() {
        QFETCH(QString, account);
        QFETCH(qint64, friendUid);
        QFETCH(QString, remark);
        QFETCH(QString, shown);
        auto store = f.makeStore();
        runTask(store->account()->login(account, account + QStringLiteral("123")));
        QVERIFY(store->account()->isLoggedIn());
        const auto chat = runTask(APIService::activateChat(friendUid, std::nullopt)).value;
        QVERIFY(chat && *chat);

        runTask(store->contacts()->updateFriendRemark(friendUid, remark));
        QVERIFY(store->account()->errorMessage().isEmpty());
        const auto listed = rowAfterReload(*store, (*chat)->id);
        QVERIFY(listed);
        QCOMPARE(listed->name.value_or(QString()), shown);
        // The friend list and the profile say the same.
        runTask(store->contacts()->refreshContacts(true));
        const auto row = store->contacts()->friends()->find(friendUid);
        QVERIFY(row);
        QCOMPARE(row->remarkname.value_or(QString()), remark);
        const auto profile = runTask(APIService::userInfo(friendUid)).value;
        QVERIFY(profile);
        QCOMPARE(profile->value(QLatin1StringView("remarkname")).toString(), remark);
    }
};

QTEST_MAIN(TestDemoWorldMembers)
#include "test_demo_world_members.moc"
