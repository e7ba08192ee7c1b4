// The contact and group operations against the local test server.
#include "network/api/api_contacts_groups.h"
#include "util/api_error.h"
#include "support/catalogue_fixture.h"
#include "support/task_runner.h"

#include <QTest>

using namespace kivo;
using kivo::test::Call;
using kivo::test::call;
using kivo::test::runTask;

class TestAPIContactsGroups : public QObject {
    Q_OBJECT

private:
    kivo::test::CatalogueFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.reset(); }

    // Each row wraps one operation and the single request line it should send: method, path, then
    // the query or form body.
    void requests_data() {
        QTest::addColumn<Call>("operation");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("user info") << call([] { return APIService::userInfo(42); })
                                   << QByteArray("GET /myzorq/user/info.zorq_x?uid=42");
        // The keyword is UTF-8 percent-encoded, with the space as %20 and the plus sign as %2B, so
        // the plus is not read back as a space.
        QTest::newRow("search")
            << call([] { return APIService::searchUsers("张 三+", 1); })
            << QByteArray(
                   "GET "
                   "/myzorq/user/search2.zorq_x?pageNumber=1&searchName=%E5%BC%A0%20%E4%B8%89%2B");
        QTest::newRow("search, empty keyword")
            << call([] { return APIService::searchUsers(QString(), 2); })
            << QByteArray("GET /myzorq/user/search2.zorq_x?pageNumber=2&searchName=");
        // The greeting's surrounding spaces are kept, encoded as %20. friendperm=2 is always sent.
        QTest::newRow("friend request")
            << call([] { return APIService::friendApply(9, " 你好 "); })
            << QByteArray("POST /myzorq/chat/friendApply.zorq_x "
                          "friendperm=2&greet=%20%E4%BD%A0%E5%A5%BD%20&touid=9");
        // Member uids are joined with unencoded commas. The row below shows that an empty list
        // sends uidList with no value.
        QTest::newRow("create group")
            << call([] {
                   return APIService::createGroup("家人", {3, 5, 8});
               })
            << QByteArray(
                   "POST /myzorq/chat/createGroup.zorq_x name=%E5%AE%B6%E4%BA%BA&uidList=3,5,8");
        QTest::newRow("create group, no members")
            << call([] { return APIService::createGroup("g", {}); })
            << QByteArray("POST /myzorq/chat/createGroup.zorq_x name=g&uidList=");
    }

    // One request each, and no second try after a failure.
    void requests() {
        QFETCH(Call, operation);
        QFETCH(QByteArray, expected);
        // First run: the operation succeeds against the default answer and sends exactly the
        // expected line.
        QVERIFY(runTask(operation()).value);
        QCOMPARE(m_fixture.sent(), QList<QByteArray>{expected});

        m_fixture.server.clearRequests();
        // The path is the second space-separated token with any query removed. For example, "GET
        // /myzorq/user/info.zorq_x?uid=42" gives /myzorq/user/info.zorq_x.
        const QString path = QString::fromLatin1(expected.split(' ').at(1).split('?').first());
        m_fixture.server.failNth(path, 1, 500);
        const auto failed = runTask(operation());
        QCOMPARE(kivo::test::apiErrorText(failed), QStringLiteral("HTTP 500"));
        // After the 500, the log still holds one identical request, so none of these operations
        // try a second time.
        QCOMPARE(m_fixture.sent(), QList<QByteArray>{expected});
    }

    // A plain object is the profile. A nested "data" object is unwrapped and its siblings such as
    // "x" are dropped. null, a list or a number give an empty object rather than an error.
    void userInfo_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("profile");
        QTest::newRow("data object")
            << QByteArray("{\"uid\":1,\"nick\":\"a\"}") << QByteArray("{\"uid\":1,\"nick\":\"a\"}");
        QTest::newRow("nested data")
            << QByteArray("{\"data\":{\"uid\":2},\"x\":1}") << QByteArray("{\"uid\":2}");
        QTest::newRow("null") << QByteArray("null") << QByteArray("{}");
        QTest::newRow("list") << QByteArray("[{\"uid\":1}]") << QByteArray("{}");
        QTest::newRow("number") << QByteArray("5") << QByteArray("{}");
    }

    void userInfo() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, profile);
        m_fixture.answerData(QStringLiteral("/user/info.zorq_x"), data);
        const auto outcome = runTask(APIService::userInfo(1));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, kivo::test::jsonObject(profile));
    }

    // A refusal carries the server's msg as the error text.
    void userInfoRefusalCarriesTheServerMessage() {
        m_fixture.answer(QStringLiteral("/user/info.zorq_x"),
                         "{\"ok\":false,\"msg\":\"用户不存在\"}");
        const auto outcome = runTask(APIService::userInfo(1));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("用户不存在"));
    }

    // "id" stands in for a missing "uid", but "uid" wins when both exist, so the row with uid 8
    // and id 99 gives 8. The row with neither is dropped. The repeated 7 is kept, which shows that
    // search results are not deduplicated.
    void searchRowsTakeTheirIdAsUid() {
        m_fixture.answerData(QStringLiteral("/user/search2.zorq_x"),
                             "{\"list\":[{\"id\":7,\"nick\":\"只有id\"},{\"uid\":8,\"id\":99},"
                             "{\"nick\":\"无号\"},{\"id\":7,\"nick\":\"重复\"}]}");
        const auto outcome = runTask(APIService::searchUsers(QStringLiteral("a"), 1));
        QVERIFY(outcome.value);
        QList<qint64> uids;
        for (const Friend& user : *outcome.value)
            uids.append(user.uid);
        QCOMPARE(uids, (QList<qint64>{7, 8, 7}));
        QCOMPARE(outcome.value->first().nick, QStringLiteral("只有id"));
    }

    // The text "31" under groupid wins over id. A non-numeric groupid falls through to id, then to
    // "g", including inside "data". null or no usable key gives no id, while the call still
    // succeeds.
    void createGroupId_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("groupId"); // -1: none
        QTest::newRow("groupid") << QByteArray("{\"groupid\":\"31\",\"id\":2}") << qint64(31);
        QTest::newRow("id") << QByteArray("{\"groupid\":\"x\",\"id\":32}") << qint64(32);
        QTest::newRow("g only") << QByteArray("{\"g\":77}") << qint64(77);
        QTest::newRow("nested") << QByteArray("{\"data\":{\"g\":78}}") << qint64(78);
        QTest::newRow("null data") << QByteArray("null") << qint64(-1);
        QTest::newRow("none") << QByteArray("{\"name\":\"g\"}") << qint64(-1);
    }

    void createGroupId() {
        QFETCH(QByteArray, data);
        QFETCH(qint64, groupId);
        m_fixture.answerData(QStringLiteral("/chat/createGroup.zorq_x"), data);
        const auto outcome = runTask(APIService::createGroup(QStringLiteral("g"), {1}));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, groupId < 0 ? std::nullopt : std::optional<qint64>(groupId));
    }
};

QTEST_GUILESS_MAIN(TestAPIContactsGroups)
#include "test_api_contacts_groups.moc"
