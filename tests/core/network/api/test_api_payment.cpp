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

class TestAPIPayment : public QObject {
    Q_OBJECT

private:
    kivo::test::APIFixture m_fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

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
        const auto outcome = runTask(APIService::pcPayStatus(9007199254740993));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->failMsg,
                 failMsg == u"-" ? std::nullopt : std::optional<QString>(failMsg));
        QCOMPARE(m_fx.sent(),
                 QList<QByteArray>{"POST /myzorq/pcPay/status.zorq_x pendingId=9007199254740993"});
    }

    void statusFallsBackToTheBarePath() {
        m_fx.server.setReply(m_fx.route("/pcPay/status", PathSuffix::zorq), Reply::raw(404, "no"));
        m_fx.server.setReply(m_fx.route("/pcPay/status"),
                             Reply::json(jsonValue("{\"ok\": true, \"data\": {\"status\": 3}}")));
        const auto outcome = runTask(APIService::pcPayStatus(5));
        QCOMPARE(outcome.value->status, 3);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"POST /myzorq/pcPay/status.zorq_x pendingId=5",
                                                 "POST /myzorq/pcPay/status pendingId=5"}));
    }

    void statusThrowsTheBarePathsFailure() {
        m_fx.server.setReply(m_fx.route("/pcPay/status", PathSuffix::zorq), Reply::raw(500, "x"));
        m_fx.server.setReply(m_fx.route("/pcPay/status"), Reply::json(jsonValue("[1]")));
        const auto outcome = runTask(APIService::pcPayStatus(5));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("响应不是 JSON 对象"));
    }

    void cancel() {
        m_fx.server.setReply(m_fx.route("/pcPay/cancel", PathSuffix::zorq),
                             Reply::failure(QStringLiteral("a")));
        m_fx.server.setReply(m_fx.route("/pcPay/cancel"), Reply::failure(QStringLiteral("已支付")));
        auto outcome = runTask(APIService::pcPayCancel(12));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("已支付"));
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"POST /myzorq/pcPay/cancel.zorq_x pendingId=12",
                                                 "POST /myzorq/pcPay/cancel pendingId=12"}));
        m_fx.server.clearRequests();
        m_fx.server.setReply(m_fx.route("/pcPay/cancel", PathSuffix::zorq), Reply::success());
        outcome = runTask(APIService::pcPayCancel(12));
        QVERIFY(outcome.value);
        QCOMPARE(m_fx.sent().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAPIPayment)
#include "test_api_payment.moc"
