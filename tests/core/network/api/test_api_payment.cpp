// The phone-confirmed payment poll and its cancellation against the local
// server.
#include "network/api/api_payment.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/task_runner.h"

#include <QTest>

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorText;
using kivo::test::jsonValue;
using kivo::test::runTask;

// Each test puts replies on the local fake server through the fixture, runs one APIService call to
// its end with runTask, and then checks both the decoded value and the requests that the server
// recorded.
class TestAPIPayment : public QObject {
    Q_OBJECT

private:
    // The fixture is started once in initTestCase and reset in init, which QTest calls before
    // every test function and every data row, so replies and recorded requests do not carry over
    // from one case to the next.
    kivo::test::APIFixture m_fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

    // These rows fix how a status answer is read. The text "1" parses to 1. An empty data failMsg
    // falls back to data's msg, not the envelope's. A refusal without data gives status -1 and
    // takes the envelope's msg. A null data field makes the top level be read instead. A
    // non-numeric status gives -1, and a numeric failMsg 7 comes back as the text "7". A code 1001
    // refusal still decodes as a value and is not an error.
    void status_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("failMsg"); // "-": none
        QTest::newRow("decimal text")
            << QByteArray("{\"ok\": true, \"data\": {\"status\": \"1\"}}") << qint64(1) << "-";
        QTest::newRow("empty failMsg falls to msg")
            << QByteArray("{\"ok\": true, \"msg\": \"envelope\", \"data\": {\"status\": 4, "
                          "\"failMsg\": \"\", \"msg\": \"余额不足\"}}")
            << qint64(4) << "余额不足";
        QTest::newRow("data object hides the envelope's msg")
            << QByteArray("{\"ok\": true, \"msg\": \"envelope\", \"data\": {\"status\": 2}}")
            << qint64(2) << "-";
        QTest::newRow("refusal without data")
            << QByteArray("{\"ok\": false, \"msg\": \"订单不存在\"}") << qint64(-1) << "订单不存在";
        QTest::newRow("null data reads the answer")
            << QByteArray("{\"ok\": true, \"data\": null, \"status\": 2}") << qint64(2) << "-";
        QTest::newRow("unreadable status")
            << QByteArray("{\"ok\": true, \"data\": {\"status\": \"paid\", \"failMsg\": 7}}")
            << qint64(-1) << "7";
        QTest::newRow("expired login is an answer")
            << QByteArray("{\"ok\": false, \"code\": 1001, \"msg\": \"未登录\"}") << qint64(-1)
            << "未登录";
    }
    void status() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, status);
        QFETCH(QString, failMsg);
        m_fx.server.setReply(m_fx.route("/pcPay/status", PathSuffix::zorq),
                             Reply::json(jsonValue(answer)));
        // 9007199254740993 is 2^53+1, which a double cannot hold exactly, so the form sent below
        // shows the id keeps every digit on its way out.
        const auto outcome = runTask(APIService::pcPayStatus(9007199254740993));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->failMsg,
                 failMsg == u"-" ? std::nullopt : std::optional<QString>(failMsg));
        // sent() records one "METHOD target body" line per request. A single entry shows that the
        // suffixed ".zorq_x" path is tried first and that nothing else is called once it answers.
        QCOMPARE(m_fx.sent(),
                 QList<QByteArray>{"POST /myzorq/pcPay/status.zorq_x pendingId=9007199254740993"});
    }

    // A 404 on the suffixed path makes the call repeat the same form on the bare path, and the
    // recorded order proves that sequence.
    void statusFallsBackToTheBarePath() {
        m_fx.server.setReply(m_fx.route("/pcPay/status", PathSuffix::zorq), Reply::raw(404, "no"));
        m_fx.server.setReply(m_fx.route("/pcPay/status"),
                             Reply::json(jsonValue("{\"ok\": true, \"data\": {\"status\": 3}}")));
        const auto outcome = runTask(APIService::pcPayStatus(5));
        QCOMPARE(outcome.value->status, 3);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"POST /myzorq/pcPay/status.zorq_x pendingId=5",
                                                 "POST /myzorq/pcPay/status pendingId=5"}));
    }

    // Both paths fail here, and the reported error is the bare path's: "[1]" is valid JSON but not
    // an object. The earlier 500 is not what surfaces.
    void statusThrowsTheBarePathsFailure() {
        m_fx.server.setReply(m_fx.route("/pcPay/status", PathSuffix::zorq), Reply::raw(500, "x"));
        m_fx.server.setReply(m_fx.route("/pcPay/status"), Reply::json(jsonValue("[1]")));
        const auto outcome = runTask(APIService::pcPayStatus(5));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("响应不是 JSON 对象"));
    }

    // The pendingId is read from data first. The top level is read when data is missing, is not an
    // object, or lacks the key. Digit text parses exactly beyond 2^53, and 42.9 truncates to 42. A
    // missing id or non-numeric text fails. ok:false fails only when no id is found, as the row
    // with 46 shows.
    void create_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("pendingId"); // -1: the create fails
        QTest::newRow("in data") << QByteArray("{\"ok\": true, \"data\": {\"pendingId\": 42}}")
                                 << qint64(42);
        QTest::newRow("as text in data")
            << QByteArray("{\"ok\": true, \"data\": {\"pendingId\": \"9007199254740993\"}}")
            << qint64(9007199254740993);
        QTest::newRow("a fraction truncates")
            << QByteArray("{\"ok\": true, \"data\": {\"pendingId\": 42.9}}") << qint64(42);
        QTest::newRow("top level without data")
            << QByteArray("{\"ok\": true, \"pendingId\": \"43\"}") << qint64(43);
        QTest::newRow("top level beside a data string")
            << QByteArray("{\"ok\": true, \"data\": \"x\", \"pendingId\": 44}") << qint64(44);
        QTest::newRow("top level when data lacks it")
            << QByteArray("{\"ok\": true, \"data\": {\"id\": 1}, \"pendingId\": 45}") << qint64(45);
        QTest::newRow("missing") << QByteArray("{\"ok\": true, \"data\": {}}") << qint64(-1);
        QTest::newRow("unreadable")
            << QByteArray("{\"ok\": true, \"data\": {\"pendingId\": \"p1\"}}") << qint64(-1);
        QTest::newRow("refused without an id")
            << QByteArray("{\"ok\": false, \"msg\": \"余额不足\"}") << qint64(-1);
        QTest::newRow("refused with an id is still read")
            << QByteArray("{\"ok\": false, \"msg\": \"x\", \"data\": {\"pendingId\": 46}}")
            << qint64(46);
    }
    void create() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, pendingId);
        m_fx.server.setReply(m_fx.route("/pcPay/create", PathSuffix::zorq),
                             Reply::json(jsonValue(answer)));
        // Per the expected form below, this transfer sends chatlinkid 101, toUid 10002, amount and
        // singleAmount both 1235, and displayTitle "转账". displayTarget and remark are sent
        // verbatim, keeping the inner space, the plus sign and the padding spaces.
        const PayCreateRequest request = PayCreateRequest::transfer(
            {101, false, QStringLiteral("李 雷+1")}, 10002, 1235, QStringLiteral(" 午饭 "));
        const auto outcome = runTask(APIService::pcPayCreate(request));
        // Every failing row reports the same fixed text, even when the server gave its own msg
        // such as "余额不足".
        if (pendingId < 0) {
            QCOMPARE(apiErrorText(outcome), QStringLiteral("创建支付确认失败"));
        } else {
            QVERIFY(outcome.value);
            QCOMPARE(*outcome.value, pendingId);
        }
        // The form is checked on failing rows too, because the request is sent whatever the answer
        // turns out to be.
        const auto sent = m_fx.server.requests(m_fx.route("/pcPay/create", PathSuffix::zorq));
        QCOMPARE(sent.size(), 1);
        const QList<QPair<QString, QString>> expected{
            {"amount", "1235"},       {"chatlinkid", "101"}, {"displayTarget", "李 雷+1"},
            {"displayTitle", "转账"}, {"packetCount", "1"},  {"packetType", "1"},
            {"payType", "2"},         {"remark", " 午饭 "},  {"singleAmount", "1235"},
            {"toUid", "10002"}};
        QList<QPair<QString, QString>> items = sent.first().formItems();
        // Sorting takes field order out of the comparison. QPair sorts by key and then value, so,
        // for example, "displayTarget" comes before "displayTitle" and "packetType" before
        // "payType", which matches the order of the expected list.
        std::sort(items.begin(), items.end());
        QCOMPARE(items, expected);
    }

    // A 502 also triggers the fallback. value_or(-1) lets the comparison fail cleanly instead of
    // dereferencing an empty optional, and the call count shows the bare path is asked exactly
    // once.
    void createFallsBackToTheBarePath() {
        m_fx.server.setReply(m_fx.route("/pcPay/create", PathSuffix::zorq), Reply::raw(502, "x"));
        m_fx.server.setReply(
            m_fx.route("/pcPay/create"),
            Reply::json(jsonValue("{\"ok\": true, \"data\": {\"pendingId\": 7}}")));
        const PayCreateRequest request =
            PayCreateRequest::redPacket({102, true, QStringLiteral("群")}, 100, 3, false, {});
        const auto outcome = runTask(APIService::pcPayCreate(request));
        QCOMPARE(outcome.value.value_or(-1), 7);
        QCOMPARE(m_fx.server.callCount(m_fx.route("/pcPay/create")), 1);
        // A red packet sends no payee.
        QVERIFY(m_fx.server.requests(m_fx.route("/pcPay/create")).first().param("toUid").isNull());
    }

    // Two HTTP failures leave the second one's text, "HTTP 503" and not 502, as the reported
    // error. A default-built request is enough because the answer is never decoded.
    void createThrowsTheSecondFailure() {
        m_fx.server.setReply(m_fx.route("/pcPay/create", PathSuffix::zorq), Reply::raw(502, "x"));
        m_fx.server.setReply(m_fx.route("/pcPay/create"), Reply::raw(503, "y"));
        const auto outcome = runTask(APIService::pcPayCreate(PayCreateRequest{}));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("HTTP 503"));
    }

    // When both cancel paths refuse, the bare path's message "已支付" is what the caller sees, not
    // the first refusal's "a".
    void cancel() {
        m_fx.server.setReply(m_fx.route("/pcPay/cancel", PathSuffix::zorq),
                             Reply::failure(QStringLiteral("a")));
        m_fx.server.setReply(m_fx.route("/pcPay/cancel"), Reply::failure(QStringLiteral("已支付")));
        auto outcome = runTask(APIService::pcPayCancel(12));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("已支付"));
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"POST /myzorq/pcPay/cancel.zorq_x pendingId=12",
                                                 "POST /myzorq/pcPay/cancel pendingId=12"}));
        // clearRequests forgets only what was recorded, and the replies stay in place. The bare
        // path therefore still refuses, and a single recorded request proves it was never reached
        // once the suffixed path succeeds.
        m_fx.server.clearRequests();
        m_fx.server.setReply(m_fx.route("/pcPay/cancel", PathSuffix::zorq), Reply::success());
        outcome = runTask(APIService::pcPayCancel(12));
        QVERIFY(outcome.value);
        QCOMPARE(m_fx.sent().size(), 1);
    }
};

// The tests need an event loop for the network replies but no widgets, so the guiless main is
// used.
QTEST_GUILESS_MAIN(TestAPIPayment)
#include "test_api_payment.moc"
