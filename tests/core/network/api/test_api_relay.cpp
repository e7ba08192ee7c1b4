// Group relays against the local test server.
#include "network/api/api_relay.h"
#include "support/catalogue_fixture.h"
#include "support/task_runner.h"
#include "util/api_error.h"

#include <QTest>

using namespace kivo;
using kivo::test::Call;
using kivo::test::call;
using kivo::test::runTask;

namespace {

const QString kDetail = QStringLiteral("/chat/groupRelay/detail");

} // namespace

class TestAPIRelay : public QObject {
    Q_OBJECT

private:
    kivo::test::CatalogueFixture m_fixture;

    // Registers the answer for the suffixed detail path, runs the detail read for the given relay
    // id (default "123"), and returns the result, or a default-constructed GroupRelayDetail when
    // the task yields no value.
    GroupRelayDetail detail(const QByteArray& answer, const QString& relayid = "123") {
        m_fixture.answer(kDetail + ".zorq_x", answer);
        auto outcome = runTask(APIService::groupRelayDetail(relayid));
        return outcome.value.value_or(GroupRelayDetail{});
    }

private Q_SLOTS:
    // Resets the fixture before every test slot, so answers and forced failures set by one test
    // never reach the next.
    void init() { m_fixture.reset(); }

    // Each row gives an operation, a path to fail first (empty for none), the request lines the
    // server must see in order, and a flag that is false only in the row where the single try
    // fails.
    void requests_data() {
        kivo::test::CatalogueFixture::addRequestColumns();

        // The create call is shared by two rows. Its body fields go in name order (example,
        // groupid, title), with a space sent as %20 and a plus as %2B.
        const auto create =
            call([] { return APIService::createGroupRelay(55, "周末 聚餐", "1. 张三 +1"); });
        QTest::newRow("create")
            << create << QString()
            << QList<QByteArray>{"POST /myzorq/chat/groupRelay/create.zorq_x "
                                 "example=1.%20%E5%BC%A0%E4%B8%89%20%2B1&groupid=55&title="
                                 "%E5%91%A8%E6%9C%AB%20%E8%81%9A%E9%A4%90"}
            << true;
        // With the create path failing, only one POST is seen: create never tries a second time.
        QTest::newRow("create, no second try")
            << create << QStringLiteral("/chat/groupRelay/create.zorq_x")
            << QList<QByteArray>{"POST /myzorq/chat/groupRelay/create.zorq_x "
                                 "example=1.%20%E5%BC%A0%E4%B8%89%20%2B1&groupid=55&title="
                                 "%E5%91%A8%E6%9C%AB%20%E8%81%9A%E9%A4%90"}
            << false;
        // The content " me " is sent as %20me%20, so the leading and trailing spaces are kept.
        QTest::newRow("join, texts untrimmed")
            << call([] { return APIService::joinGroupRelay("88", " me "); }) << QString()
            << QList<QByteArray>{"POST /myzorq/chat/groupRelay/join.zorq_x "
                                 "content=%20me%20&relayid=88"}
            << true;
        const auto read = call([] { return APIService::groupRelayDetail("88"); });
        QTest::newRow("detail")
            << read << QString()
            << QList<QByteArray>{"GET /myzorq/chat/groupRelay/detail.zorq_x?relayid=88"} << true;
        // After the suffixed detail path fails, a second GET goes to the same path without
        // ".zorq_x", with the same query, and that try succeeds.
        QTest::newRow("detail, bare after a failure")
            << read << kDetail + ".zorq_x"
            << QList<QByteArray>{"GET /myzorq/chat/groupRelay/detail.zorq_x?relayid=88",
                                 "GET /myzorq/chat/groupRelay/detail?relayid=88"}
            << true;
    }

    void requests() { m_fixture.checkRequests(); }

    // Both tries fail with different codes, and the reported error is the second try's 503, so the
    // fallback's failure is the one surfaced.
    void detailFailsOnlyWhenBothTriesFail() {
        m_fixture.failFirst(kDetail + ".zorq_x", 502);
        m_fixture.failFirst(kDetail, 503);
        const auto outcome = runTask(APIService::groupRelayDetail(QStringLiteral("1")));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("HTTP 503"));
    }

    // Traced through this body: status text "2" reads as 2, joined 1 reads as true, uid text "7"
    // reads as 7, and the content keeps its spaces.
    void detailReadsEveryField() {
        const GroupRelayDetail relay =
            detail("{\"ok\":true,\"data\":{\"id\":9,\"title\":\"报名\",\"example\":\"姓名+人数\","
                   "\"status\":\"2\",\"joined\":1,\"items\":[{\"id\":4,\"uid\":\"7\",\"nick\":\"\","
                   "\"content\":\" 张三 \"},{\"uid\":8,\"nick\":3},{\"content\":5}]}}");
        QCOMPARE(relay.id, 9);
        QCOMPARE(relay.title, QStringLiteral("报名"));
        QCOMPARE(relay.example, QStringLiteral("姓名+人数"));
        QCOMPARE(relay.status, 2);
        QVERIFY(relay.joined);
        QCOMPARE(relay.items.size(), 3);
        GroupRelayItem first;
        first.id = 4;
        first.uid = 7;
        first.nick = QString(); // an empty string is still the nick
        first.content = QStringLiteral(" 张三 ");
        QCOMPARE(relay.items[0], first);
        // Rows without an id take their position in the list: the second row gets 1 and the third
        // gets 2.
        QCOMPARE(relay.items[1].id, 1);
        // A nick that is a number is not used, and the default nick takes its place. Content that
        // is missing or numeric reads as an empty string.
        QCOMPARE(relay.items[1].nick, QStringLiteral("用户"));
        QCOMPARE(relay.items[1].content, QString());
        QCOMPARE(relay.items[2].id, 2);
        // A row with no uid leaves uid empty instead of 0.
        QCOMPARE(relay.items[2].uid, std::nullopt);
        QCOMPARE(relay.items[2].content, QString());
    }

    // Each row gives the body, the relay id asked for, and the expected id, title and joined flag.
    // No row supplies items.
    void detailDefaults_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("relayid");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("joined");

        // Even a refusal yields the id parsed from the asked relay id, the default title, and not
        // joined.
        QTest::newRow("refusal") << QByteArray("{\"ok\":false,\"msg\":\"no\"}") << "123"
                                 << qint64(123) << "接龙" << false;
        // The relay id is parsed as a signed number: "-5" gives -5, while "r12" is not numeric and
        // gives 0.
        QTest::newRow("signed relay id")
            << QByteArray("{}") << "-5" << qint64(-5) << "接龙" << false;
        QTest::newRow("non-numeric relay id")
            << QByteArray("{}") << "r12" << qint64(0) << "接龙" << false;
        // A title that is not a string is replaced by the default, but an empty string title is
        // kept as it is.
        QTest::newRow("numeric title is no title")
            << QByteArray("{\"data\":{\"title\":7}}") << "1" << qint64(1) << "接龙" << false;
        QTest::newRow("empty title stays")
            << QByteArray("{\"data\":{\"title\":\"\"}}") << "1" << qint64(1) << "" << false;
        // joined counts as true for the number 1, the text "1" and the Boolean true. The text
        // "true" and the number 0 both read as not joined.
        QTest::newRow("joined as text 1")
            << QByteArray("{\"data\":{\"joined\":\"1\"}}") << "1" << qint64(1) << "接龙" << true;
        QTest::newRow("joined as true")
            << QByteArray("{\"data\":{\"joined\":true}}") << "1" << qint64(1) << "接龙" << true;
        QTest::newRow("joined as text true") << QByteArray("{\"data\":{\"joined\":\"true\"}}")
                                             << "1" << qint64(1) << "接龙" << false;
        QTest::newRow("joined 0") << QByteArray("{\"data\":{\"joined\":0}}") << "1" << qint64(1)
                                  << "接龙" << false;
    }

    void detailDefaults() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, relayid);
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(bool, joined);
        const GroupRelayDetail relay = detail(answer, relayid);
        QCOMPARE(relay.id, id);
        QCOMPARE(relay.title, title);
        QCOMPARE(relay.joined, joined);
        // No row's body names a status, so status always defaults to 1. A row that did name one
        // would only compare the value with itself.
        QCOMPARE(relay.status, answer.contains("status") ? relay.status : 1);
        QVERIFY(relay.items.isEmpty());
    }

    // One non-object element (the string "b") empties the whole items list, including the valid
    // object before it.
    void detailItemsMustAllBeObjects() {
        const GroupRelayDetail relay = detail("{\"data\":{\"items\":[{\"content\":\"a\"},\"b\"]}}");
        QVERIFY(relay.items.isEmpty());
    }
};

// Runs the test object without a GUI application; the moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TestAPIRelay)
#include "test_api_relay.moc"
