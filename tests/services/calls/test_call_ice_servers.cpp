/*
 * Checks CallICEServers::fetch against a fake API server. A turn-server reply is reshaped into a
 * list of ICE servers, and any failed request gives an empty list rather than an error. The
 * fixture starts once per run and is reset before each test, so each test sets its own reply on
 * the route and then runs the fetch task to completion.
 */
#include "services/calls/call_ice_servers.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using fakezorq::Reply;

class TestCallICEServers : public QObject {
    Q_OBJECT

    test::APIFixture m_api;
    // The route the fake server answers on; the recorded request line in answerIsNormalised shows
    // the full path it stands for.
    const QString m_route = test::APIFixture::route(QStringLiteral("/im/turnserver"));

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_api.start()); }
    void init() { m_api.reset(); }

    // The reply mixes shapes. The comma-separated url text is split and trimmed into a urls array.
    // The entry with an empty urls array and the bare number 7 are both dropped, which leaves one
    // server.
    void answerIsNormalised() {
        m_api.server.setReply(m_route,
                              Reply::success(test::jsonValue(
                                  R"({"list":[{"url":"turn:a:3478, turn:b:3478","username":"u",)"
                                  R"("credential":"c"},{"urls":[]},7]})")));
        const auto outcome = test::runTask(CallICEServers::fetch());
        QVERIFY(outcome.value);
        QCOMPARE(QJsonValue(*outcome.value),
                 test::jsonValue(R"([{"urls":["turn:a:3478","turn:b:3478"],"username":"u",)"
                                 R"("credential":"c"}])"));
        // A plain GET: no query, no suffix.
        QCOMPARE(m_api.sent(), QList<QByteArray>{"GET /myzorq/im/turnserver"});
    }

    // Three ways the request can fail: an API refusal, an HTTP 500, and a 200 whose body is HTML
    // rather than JSON.
    void failuresGiveTheEmptyList_data() {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("refusal") << Reply::failure(QStringLiteral("no"));
        QTest::newRow("status") << Reply::raw(500, "oops");
        QTest::newRow("not JSON") << Reply::raw(200, "<html>", "text/html");
    }
    void failuresGiveTheEmptyList() {
        QFETCH(Reply, reply);
        m_api.server.setReply(m_route, reply);
        const auto outcome = test::runTask(CallICEServers::fetch());
        // A failure is not reported as an error; the outcome holds a list that is present but
        // empty.
        QVERIFY(!outcome.error);
        QVERIFY(outcome.value && outcome.value->isEmpty());
    }
};

// Lets Reply travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(fakezorq::Reply)

QTEST_GUILESS_MAIN(TestCallICEServers)
#include "test_call_ice_servers.moc"
