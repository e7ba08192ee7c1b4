// Red packets and transfers against the local test server.
#include "network/api/api_money.h"
#include "support/catalogue_fixture.h"
#include "support/task_runner.h"
#include "util/api_error.h"

#include <QTest>

using namespace kivo;
using kivo::test::Call;
using kivo::test::call;
using kivo::test::runTask;

namespace {

// The paths have no suffix. Tests add ".zorq_x" to reach the first try. The bare constant names
// the path of the retry, so failing kInfo alone, as rawRequestsReportOnlyTheSecondFailure does
// with 404, makes only the second request fail.
const QString kGrab = QStringLiteral("/redPacket/grabRedpacket");
const QString kStatus = QStringLiteral("/redPacket/redStatus");
const QString kInfo = QStringLiteral("/redPacket/redInfo");

// Rethrows the captured error so the catch can pass it to errorText as a std::exception. Only
// info() uses it, to log a failed read, so its result never decides a comparison.
QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

} // namespace

class TestAPIMoney : public QObject {
    Q_OBJECT

private:
    // Every slot shares this fixture. init() resets it before each test function and each data
    // row, so answers and failures queued by one test never reach the next.
    kivo::test::CatalogueFixture m_fixture;

    // Sets answer as the body for the suffixed info path, runs redPacketInfo for serial "SN9" to
    // completion and returns the parsed detail. On failure it logs the error text and returns a
    // default-constructed RedPacketDetailInfo, so callers check fields, not success. infoDefaults
    // expects "SN9" in serialnumber although that answer carries no serial.
    RedPacketDetailInfo info(const QByteArray& answer) {
        m_fixture.answer(kInfo + ".zorq_x", answer);
        auto outcome = runTask(APIService::redPacketInfo(QStringLiteral("SN9")));
        if (!outcome.value) qWarning() << failureText(outcome.error);
        return outcome.value.value_or(RedPacketDetailInfo{});
    }

private Q_SLOTS:
    // Qt Test calls init before every test function, once for each data row, so queued answers and
    // failures start from nothing each time.
    void init() { m_fixture.reset(); }

    // Each row gives the call to run, a path to fail first (empty for none), the exact request
    // lines expected in order, and a flag. The flag is false only in the transfer row where the
    // single request fails.
    void requests_data() {
        kivo::test::CatalogueFixture::addRequestColumns();

        // The serial "SN 1+" shows the query encoding. The space becomes %20 and the plus becomes
        // %2B, so the server never reads the plus as a space. chatlinkid is listed before
        // serialnumber.
        const auto grab = call([] { return APIService::grabRedPacket("SN 1+", 42); });
        QTest::newRow("grab") << grab << QString()
                              << QList<QByteArray>{"GET /myzorq/redPacket/grabRedpacket.zorq_x"
                                                   "?chatlinkid=42&serialnumber=SN%201%2B"}
                              << true;
        // Failing the suffixed grab path once makes the client repeat the same GET, with the same
        // query, on the bare path. Two request lines are expected.
        QTest::newRow("grab, bare after a failure")
            << grab << kGrab + ".zorq_x"
            << QList<QByteArray>{"GET "
                                 "/myzorq/redPacket/"
                                 "grabRedpacket.zorq_x?chatlinkid=42&serialnumber=SN%201%2B",
                                 "GET "
                                 "/myzorq/redPacket/"
                                 "grabRedpacket?chatlinkid=42&serialnumber=SN%201%2B"}
            << true;
        // A chat id of 0 is still sent as chatlinkid=0 rather than left out of the query.
        QTest::newRow("grab, chat id 0 is sent")
            << call([] { return APIService::grabRedPacket("S", 0); }) << QString()
            << QList<QByteArray>{"GET /myzorq/redPacket/grabRedpacket.zorq_x"
                                 "?chatlinkid=0&serialnumber=S"}
            << true;
        // The same call object is reused by the next row. Only the path that fails first differs,
        // so each row checks one behaviour of one request.
        const auto status = call([] { return APIService::redPacketStatus("S2"); });
        QTest::newRow("status")
            << status << QString()
            << QList<QByteArray>{"GET /myzorq/redPacket/redStatus.zorq_x?serialnumber=S2"} << true;
        QTest::newRow("status, bare after a failure")
            << status << kStatus + ".zorq_x"
            << QList<QByteArray>{"GET /myzorq/redPacket/redStatus.zorq_x?serialnumber=S2",
                                 "GET /myzorq/redPacket/redStatus?serialnumber=S2"}
            << true;
        const auto detail = call([] { return APIService::redPacketInfo("S3"); });
        QTest::newRow("info")
            << detail << QString()
            << QList<QByteArray>{"GET /myzorq/redPacket/redInfo.zorq_x?serialnumber=S3"} << true;
        QTest::newRow("info, bare after a failure")
            << detail << kInfo + ".zorq_x"
            << QList<QByteArray>{"GET /myzorq/redPacket/redInfo.zorq_x?serialnumber=S3",
                                 "GET /myzorq/redPacket/redInfo?serialnumber=S3"}
            << true;
        // A transfer is a POST. Its form body carries the chat id and the transfer id as
        // chatlinkid=42&id=7.
        const auto transfer = call([] { return APIService::receiveTransfer(7, 42); });
        QTest::newRow("transfer")
            << transfer << QString()
            << QList<QByteArray>{"POST /myzorq/trans/reciever.zorq_x chatlinkid=42&id=7"} << true;
        // When the suffixed transfer POST fails, the request is not repeated on a bare path,
        // unlike the three reads above. Only one line is expected.
        QTest::newRow("transfer, no second try")
            << transfer << QStringLiteral("/trans/reciever.zorq_x")
            << QList<QByteArray>{"POST /myzorq/trans/reciever.zorq_x chatlinkid=42&id=7"} << false;
    }

    // The fixture runs the fetched call, failing the given path first, and compares the recorded
    // request lines with the row.
    void requests() { m_fixture.checkRequests(); }

    // The suffixed info path fails with 500, then the bare path with 404. Only the second failure
    // is reported, as "HTTP 404", so the first try's error is dropped.
    void rawRequestsReportOnlyTheSecondFailure() {
        m_fixture.failFirst(kInfo + ".zorq_x", 500);
        m_fixture.failFirst(kInfo, 404);
        const auto outcome = runTask(APIService::redPacketInfo(QStringLiteral("S")));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("HTTP 404"));

        // A body that is not JSON fails the raw read (both tries).
        m_fixture.server.clearRequests();
        m_fixture.answer(kStatus + ".zorq_x", "<html>");
        // "[1]" is valid JSON but an array, not an object. This second try's failure is the one
        // whose text is compared below.
        m_fixture.answer(kStatus, "[1]");
        const auto notObject = runTask(APIService::redPacketStatus(QStringLiteral("S")));
        QCOMPARE(kivo::test::apiErrorText(notObject), QStringLiteral("响应不是 JSON 对象"));
        // Exactly two requests, the suffixed try and the bare one. The failed read does not start
        // a third.
        QCOMPARE(m_fixture.sent().size(), 2);
    }

    // Shows how the grab's amount is found. data.amount comes first, then a top-level amount, and
    // grabamount is the fallback. A value may be a number or integer text with surrounding blanks
    // or a leading sign. A refusal becomes a server error instead of an amount.
    void grabAmount_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("error"); // set: the grab fails with it

        QTest::newRow("amount") << QByteArray("{\"ok\":true,\"data\":{\"amount\":150}}")
                                << qint64(150) << QString();
        // With no data member, the amount is read from the top-level object.
        QTest::newRow("top level") << QByteArray("{\"amount\":12}") << qint64(12) << QString();
        // The text "+20" is accepted with its sign and gives 20.
        QTest::newRow("grabamount")
            << QByteArray("{\"data\":{\"grabamount\":\"+20\"}}") << qint64(20) << QString();
        QTest::newRow("text with blanks")
            << QByteArray("{\"data\":{\"amount\":\" 88 \"}}") << qint64(88) << QString();
        // "8.8" is not integer text. With no grabamount to fall back on, the result is 0, neither
        // 8 nor 9.
        QTest::newRow("text with a fraction")
            << QByteArray("{\"data\":{\"amount\":\"8.8\"}}") << qint64(0) << QString();
        // The unreadable text "x" is passed over, and the numeric grabamount 5 is used.
        QTest::newRow("unreadable amount, numeric grabamount")
            << QByteArray("{\"data\":{\"amount\":\"x\",\"grabamount\":5}}") << qint64(5)
            << QString();
        // The unreadable text amount "abc" still blocks the text grabamount, giving 0. In the next
        // row a blank amount lets " 7 " through, so blank text and unreadable text are treated
        // differently.
        QTest::newRow("text amount wins over text grabamount")
            << QByteArray("{\"data\":{\"amount\":\"abc\",\"grabamount\":\" 7 \"}}") << qint64(0)
            << QString();
        QTest::newRow("blank amount, text grabamount")
            << QByteArray("{\"data\":{\"amount\":\" \",\"grabamount\":\" 7 \"}}") << qint64(7)
            << QString();
        // Success with no amount anywhere gives 0 rather than an error.
        QTest::newRow("no amount")
            << QByteArray("{\"ok\":true,\"data\":{}}") << qint64(0) << QString();
        // A refused grab says why rather than reporting a win of nothing.
        QTest::newRow("refused with a message")
            << QByteArray("{\"ok\":false,\"msg\":\"红包已被领完\"}") << qint64(0)
            << QStringLiteral("红包已被领完");
        // A refusal without msg falls back to "请求失败", even though data carries an amount of 0.
        QTest::newRow("refused without a message")
            << QByteArray("{\"ok\":false,\"data\":{\"amount\":0}}") << qint64(0)
            << QStringLiteral("请求失败");
        // ok given as the number 0 counts as a refusal. A msg made only of blanks counts as
        // missing and falls back to "请求失败".
        QTest::newRow("refused as 0, blank message")
            << QByteArray("{\"ok\":0,\"msg\":\" \"}") << qint64(0) << QStringLiteral("请求失败");
        // In these rows a boolean false and the number 0 refuse, but the string "false" does not.
        // The grab succeeds with the amount 3.
        QTest::newRow("ok as text is no verdict")
            << QByteArray("{\"ok\":\"false\",\"data\":{\"amount\":3}}") << qint64(3) << QString();
    }

    // Rows with an empty error expect the amount. The others expect an APIError of kind server
    // carrying the refusal text, and only one request sent.
    void grabAmount() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, amount);
        QFETCH(QString, error);
        m_fixture.answer(kGrab + ".zorq_x", answer);
        // The serial "S" and chat id 1 stay the same in every row, so only the answer body changes
        // the result.
        const auto outcome = runTask(APIService::grabRedPacket(QStringLiteral("S"), 1));
        if (error.isEmpty()) {
            QVERIFY(outcome.value);
            QCOMPARE(*outcome.value, amount);
        } else {
            const auto e = outcome.errorAs<APIError>();
            QVERIFY(e);
            QCOMPARE(e->kind(), APIError::Kind::server);
            QCOMPARE(e->text(), error);
            // The refusal is the answer, not a failed request: no second try.
            QCOMPARE(m_fixture.sent().size(), 1);
        }
    }

    // The rows show the defaults: openFlag 1, grabStatus "INIT", redStatus "SEND" and no amount.
    // Keys are read in lower or camel case, and status texts come back upper-cased.
    void status_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("openFlag");
        QTest::addColumn<QString>("grabStatus");
        QTest::addColumn<QString>("redStatus");
        QTest::addColumn<qint64>("grabAmount"); // -1: none

        QTest::newRow("defaults") << QByteArray("{}") << qint64(1) << "INIT"
                                  << "SEND" << qint64(-1);
        // A refused answer does not fail the status read. It yields the same defaults as an empty
        // object.
        QTest::newRow("refusal gives defaults")
            << QByteArray("{\"ok\":false,\"msg\":\"no\"}") << qint64(1) << "INIT"
            << "SEND" << qint64(-1);
        QTest::newRow("lower-case keys")
            << QByteArray("{\"data\":{\"openflag\":2,\"grabstatus\":\"success\","
                          "\"redstatus\":\"timeout\",\"grabamount\":66}}")
            << qint64(2) << "SUCCESS"
            << "TIMEOUT" << qint64(66);
        // "Success" is upper-cased to "SUCCESS", and the text grabAmount "9" is read as 9.
        QTest::newRow("camel-case keys")
            << QByteArray("{\"data\":{\"openFlag\":2,\"grabStatus\":\"Success\","
                          "\"redStatus\":\"send\",\"grabAmount\":\"9\"}}")
            << qint64(2) << "SUCCESS"
            << "SEND" << qint64(9);
        QTest::newRow("grabamount as padded text")
            << QByteArray("{\"data\":{\"grabamount\":\" 5 \"}}") << qint64(1) << "INIT"
            << "SEND" << qint64(5);
        // Letters give no amount at all here. In grabAmount an unreadable amount gives 0 instead.
        QTest::newRow("grabamount of letters")
            << QByteArray("{\"data\":{\"grabamount\":\"abc\"}}") << qint64(1) << "INIT"
            << "SEND" << qint64(-1);
    }

    void status() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, openFlag);
        QFETCH(QString, grabStatus);
        QFETCH(QString, redStatus);
        QFETCH(qint64, grabAmount);
        m_fixture.answer(kStatus + ".zorq_x", answer);
        const auto outcome = runTask(APIService::redPacketStatus(QStringLiteral("S")));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->openFlag, openFlag);
        QCOMPARE(outcome.value->grabStatus, grabStatus);
        QCOMPARE(outcome.value->redStatus, redStatus);
        // The -1 in the row stands for nullopt, so the optional field can be compared directly.
        QCOMPARE(outcome.value->grabAmountFen,
                 grabAmount < 0 ? std::nullopt : std::optional<qint64>(grabAmount));
    }

    // The packet's fields come from data.info and the claims from data.grablist beside it. The
    // nick " 小明\n" is trimmed, the status "success" is upper-cased, and both bizcreattime and
    // bizCompleteTime are accepted.
    void infoReadsThePacketFromInfoAndTheGrabsBesideIt() {
        const RedPacketDetailInfo detail =
            info("{\"ok\":true,\"data\":{"
                 "\"info\":{\"serialnumber\":\"SN1\",\"uid\":5,\"nick\":\" "
                 "小明\\n\",\"avatar\":\"/a.png\","
                 "\"remark\":\"新年快乐\",\"mode\":2,\"chatmode\":1,\"status\":\"success\","
                 "\"amount\":300,\"packetcount\":3,\"receivedamount\":300,\"receivedcount\":3,"
                 "\"bizcreattime\":\"2024-01-01 10:00\",\"bizCompleteTime\":\"2024-01-01 10:05\"},"
                 "\"grablist\":[{\"id\":11,\"uid\":6,\"nick\":\"甲\",\"avatar\":\"/"
                 "b.png\",\"amount\":120,"
                 "\"bizcompletetime\":\"10:01\"},{\"uid\":7,\"nick\":\"  \",\"amount\":\"80\","
                 "\"createtime\":\"10:02\"},{\"amount\":100,\"createTime\":\"10:03\"}]}}");
        QCOMPARE(detail.serialnumber, QStringLiteral("SN1"));
        QCOMPARE(detail.senderUid, 5);
        QCOMPARE(detail.senderNick, QStringLiteral("小明"));
        QCOMPARE(detail.senderAvatar, QStringLiteral("/a.png"));
        QCOMPARE(detail.remark, QStringLiteral("新年快乐"));
        QCOMPARE(detail.mode, 2);
        QCOMPARE(detail.chatmode, 1);
        QCOMPARE(detail.status, QStringLiteral("SUCCESS"));
        QCOMPARE(detail.amountFen, 300);
        QCOMPARE(detail.packetCount, 3);
        QCOMPARE(detail.receivedAmountFen, 300);
        QCOMPARE(detail.receivedCount, 3);
        QCOMPARE(detail.createTime, QStringLiteral("2024-01-01 10:00"));
        QCOMPARE(detail.completeTime, QStringLiteral("2024-01-01 10:05"));
        QCOMPARE(detail.grabList.size(), 3);

        // mode is 2, status is SUCCESS, and 120 is the single largest of 120, 80 and 100. So only
        // this first row has isBestLuck set (see bestLuck).
        RedPacketGrabItem first;
        first.id = 11;
        first.uid = 6;
        first.nick = QStringLiteral("甲");
        first.avatar = QStringLiteral("/b.png");
        first.amountFen = 120;
        first.timeText = QStringLiteral("10:01");
        first.isBestLuck = true;
        QCOMPARE(detail.grabList[0], first);
        // Rows without an id take their position; a blank nick reads "用户".
        QCOMPARE(detail.grabList[1].id, 1);
        QCOMPARE(detail.grabList[1].nick, QStringLiteral("用户"));
        // The text amount "80" is read as a number.
        QCOMPARE(detail.grabList[1].amountFen, 80);
        QCOMPARE(detail.grabList[1].timeText, QStringLiteral("10:02"));
        // The third row has no id and no uid, so it gets position 2 and a uid of nullopt. Its time
        // comes from camel-case "createTime", where the second row used "createtime".
        QCOMPARE(detail.grabList[2].id, 2);
        QCOMPARE(detail.grabList[2].uid, std::nullopt);
        QCOMPARE(detail.grabList[2].timeText, QStringLiteral("10:03"));
    }

    // A refused info answer still returns a detail filled with defaults. serialnumber matches the
    // "SN9" that info() requests, because the answer carries none.
    void infoDefaults() {
        const RedPacketDetailInfo detail = info("{\"ok\":false,\"msg\":\"不存在\"}");
        QCOMPARE(detail.serialnumber, QStringLiteral("SN9"));
        QCOMPARE(detail.senderUid, std::nullopt);
        QCOMPARE(detail.senderNick, QStringLiteral("好友"));
        QCOMPARE(detail.senderAvatar, std::nullopt);
        QCOMPARE(detail.remark, QStringLiteral("恭喜发财，大吉大利"));
        QCOMPARE(detail.mode, 1);
        QCOMPARE(detail.chatmode, 2);
        QCOMPARE(detail.status, QStringLiteral("SEND"));
        QCOMPARE(detail.amountFen, 0);
        QCOMPARE(detail.packetCount, 1);
        QCOMPARE(detail.receivedAmountFen, 0);
        QCOMPARE(detail.receivedCount, 0);
        QCOMPARE(detail.createTime, QString());
        QCOMPARE(detail.completeTime, QString());
        QVERIFY(detail.grabList.isEmpty());
    }

    // Camel-case keys (chatMode, packetCount, receivedAmount, bizCreateTime, grabList) are read
    // like their lower-case forms. A remark of blanks falls back to the default text, as if
    // absent.
    void infoAlternativeKeys() {
        const RedPacketDetailInfo detail =
            info("{\"data\":{\"remark\":\"  \",\"chatMode\":1,\"packetCount\":4,"
                 "\"receivedAmount\":50,\"bizCreateTime\":\"t1\","
                 "\"grabList\":[{\"amount\":50},{\"amount\":\"x\"}]}}");
        QCOMPARE(detail.remark, QStringLiteral("恭喜发财，大吉大利"));
        QCOMPARE(detail.chatmode, 1);
        QCOMPARE(detail.packetCount, 4);
        QCOMPARE(detail.receivedAmountFen, 50);
        QCOMPARE(detail.createTime, QStringLiteral("t1"));
        // Without a received count the claims are counted.
        QCOMPARE(detail.receivedCount, 2);
        QCOMPARE(detail.grabList[1].amountFen, 0);

        // A claim list with anything but objects in it is no list.
        const RedPacketDetailInfo mixed = info("{\"data\":{\"grablist\":[{\"amount\":1},2]}}");
        // The whole list is dropped, so receivedCount falls back to counting nothing and gives 0,
        // not 1.
        QVERIFY(mixed.grabList.isEmpty());
        QCOMPARE(mixed.receivedCount, 0);
    }

    // The best-luck mark goes to the single largest claim, and only when mode is 2 and status is
    // SUCCESS in any letter case. The mode may be the text "2".
    void bestLuck_data() {
        QTest::addColumn<QByteArray>("packet"); // members of the packet object
        QTest::addColumn<QByteArray>("amounts");
        QTest::addColumn<int>("best"); // -1: nobody marked

        QTest::newRow("single largest")
            << QByteArray("\"mode\":2,\"status\":\"SUCCESS\"") << QByteArray("120,80,100") << 0;
        QTest::newRow("status in any case")
            << QByteArray("\"mode\":\"2\",\"status\":\"Success\"") << QByteArray("10,30") << 1;
        // Two claims tie at 120, so nobody is marked.
        QTest::newRow("tie marks nobody")
            << QByteArray("\"mode\":2,\"status\":\"SUCCESS\"") << QByteArray("120,80,120") << -1;
        QTest::newRow("normal packet")
            << QByteArray("\"mode\":1,\"status\":\"SUCCESS\"") << QByteArray("120,80,100") << -1;
        QTest::newRow("not used up")
            << QByteArray("\"mode\":2,\"status\":\"SEND\"") << QByteArray("120,80") << -1;
        // With every amount 0 nobody is marked, so a zero maximum does not count as a win.
        QTest::newRow("nothing won")
            << QByteArray("\"mode\":2,\"status\":\"SUCCESS\"") << QByteArray("0,0") << -1;
    }

    // Builds grablist from the comma-separated amounts. For example, "120,80" becomes
    // [{"amount":120},{"amount":80}]. Then it checks that only index best is marked. With best at
    // -1 no index matches, so every row must be unmarked.
    void bestLuck() {
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, amounts);
        QFETCH(int, best);
        QByteArray rows;
        // A comma goes before every row except the first, which keeps the array valid JSON.
        for (const QByteArray& amount : amounts.split(','))
            rows += (rows.isEmpty() ? "" : ",") + QByteArray("{\"amount\":") + amount + '}';
        const RedPacketDetailInfo detail =
            info("{\"data\":{\"info\":{" + packet + "},\"grablist\":[" + rows + "]}}");
        for (qsizetype i = 0; i < detail.grabList.size(); ++i)
            QCOMPARE(detail.grabList[i].isBestLuck, i == best);
    }

    // A transfer refused with ok false reports the server's msg as the error text.
    void transferRefusalCarriesTheServerMessage() {
        m_fixture.answer(QStringLiteral("/trans/reciever.zorq_x"),
                         "{\"ok\":false,\"msg\":\"转账已过期\"}");
        const auto outcome = runTask(APIService::receiveTransfer(1, 2));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("转账已过期"));
    }
};

QTEST_GUILESS_MAIN(TestAPIMoney)
#include "test_api_money.moc"
