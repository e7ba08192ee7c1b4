// The call page's ICE servers against the local test server.
#include "network/api/api_calls.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using fakezorq::Reply;

class TestAPICalls : public QObject {
    Q_OBJECT

    test::APIFixture m_api;
    // The path this test answers on, built by the fixture's route helper like the other API tests'
    // routes.
    const QString m_route = test::APIFixture::route(QStringLiteral("/im/turnserver"));

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_api.start()); }
    void init() { m_api.reset(); }

    void answerIsNormalised() {
        // The comma-separated url is split and trimmed into a urls array. Rows without a usable
        // url, the empty array and the number 7, are dropped, while username and credential pass
        // through.
        m_api.server.setReply(m_route,
                              Reply::success(test::jsonValue(
                                  R"({"list":[{"url":"turn:a:3478, turn:b:3478","username":"u",)"
                                  R"("credential":"c"},{"urls":[]},7]})")));
        const auto outcome = test::runTask(APIService::iceServers());
        QVERIFY(outcome.value);
        QCOMPARE(QJsonValue(*outcome.value),
                 test::jsonValue(R"([{"urls":["turn:a:3478","turn:b:3478"],"username":"u",)"
                                 R"("credential":"c"}])"));
        // A plain GET: no query, no suffix.
        QCOMPARE(m_api.sent(), QList<QByteArray>{"GET /myzorq/im/turnserver"});
    }

    // A refusal, an error status and a body that is not JSON all end as an empty list with no
    // error, so callers have no failure to handle.
    void failuresGiveTheEmptyList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("refusal") << 200 << QByteArray(R"({"ok":false,"msg":"no"})")
                                 << QByteArray("application/json");
        QTest::newRow("status") << 500 << QByteArray("oops") << QByteArray("text/plain");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QByteArray("text/html");
    }
    void failuresGiveTheEmptyList() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        m_api.server.setReply(m_route, Reply::raw(status, body, contentType));
        const auto outcome = test::runTask(APIService::iceServers());
        QVERIFY(!outcome.error);
        // The outcome carries a value here, not an error, and that value holds no servers.
        QVERIFY(outcome.value && outcome.value->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAPICalls)
#include "test_api_calls.moc"
