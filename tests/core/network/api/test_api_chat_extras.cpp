// Burn acknowledgement, merge-forward, favourites and location sharing
// against the local test server.
#include "network/api/api_chat_extras.h"
#include "support/catalogue_fixture.h"
#include "support/task_runner.h"
#include "util/api_error.h"

#include <QTest>

using namespace kivo;
using kivo::test::Call;
using kivo::test::call;
using kivo::test::runTask;

namespace {

// kStart is the bare path, and the suffixed form is built by appending ".zorq_x". kList already
// carries the suffix.
const QString kStart = QStringLiteral("/chat/shareLocation/start");
const QString kList = QStringLiteral("/collect/msgList.zorq_x");

} // namespace

class TestAPIChatExtras : public QObject {
    Q_OBJECT

private:
    // Supplies the request-table columns, canned answers, one-shot failures and the sent-request
    // log used below.
    kivo::test::CatalogueFixture m_fixture;

private Q_SLOTS:
    // Clears answers, forced failures and recorded requests, so rows don't see each other's
    // traffic.
    void init() { m_fixture.reset(); }

    void requests_data() {
        kivo::test::CatalogueFixture::addRequestColumns();

        // The "no second try" rows pass the suffixed path and false, yet still expect only the one
        // suffixed request, never a bare-path retry.
        QTest::newRow("burn ack")
            << call([] { return APIService::burnViewAck(42, 9001); }) << QString()
            << QList<QByteArray>{"POST /myzorq/chat/burnViewAck.zorq_x chatlinkid=42&mid=9001"}
            << true;
        QTest::newRow("burn ack, no second try")
            << call([] { return APIService::burnViewAck(42, 9001); })
            << QStringLiteral("/chat/burnViewAck.zorq_x")
            << QList<QByteArray>{"POST /myzorq/chat/burnViewAck.zorq_x chatlinkid=42&mid=9001"}
            << false;
        QTest::newRow("merge forward, one-to-one")
            << call([] {
                   // The arguments land as chatlinkid=7, bizid=100 and chatMode=1. The message ids
                   // are joined with unencoded commas.
                   return APIService::mergeForward(7, 100, 1, {12, 25, 30});
               })
            << QString()
            << QList<QByteArray>{"POST /myzorq/chat/transSend.zorq_x "
                                 "bizid=100&chatMode=1&chatlinkid=7&msgIds=12,25,30"}
            << true;
        QTest::newRow("merge forward, group")
            << call([] { return APIService::mergeForward(8, 55, 2, {3}); }) << QString()
            << QList<QByteArray>{"POST /myzorq/chat/transSend.zorq_x "
                                 "bizid=55&chatMode=2&chatlinkid=8&msgIds=3"}
            << true;
        // The JSON text is percent-encoded: + becomes %2B, space %20, & %26, and braces and quotes
        // are encoded, while ':' is left as is.
        QTest::newRow("collect a message, payload unchanged")
            << call([] { return APIService::collectAddMsg("{\"t\":\"a+b c&d\"}"); }) << QString()
            << QList<QByteArray>{"POST /myzorq/collect/addMsg.zorq_x "
                                 "content=%7B%22t%22:%22a%2Bb%20c%26d%22%7D"}
            << true;
        // A width of 0 is sent as 1. The next row shows a negative height also sent as 1, so sizes
        // below 1 become 1. The slashes in the url are not encoded.
        QTest::newRow("collect a sticker, sizes raised to 1")
            << call([] { return APIService::collectAddEmotion("/emj/a.gif", 0, 240); }) << QString()
            << QList<QByteArray>{"POST /myzorq/collect/addEmotion.zorq_x "
                                 "height=240&url=/emj/a.gif&width=1"}
            << true;
        QTest::newRow("collect a sticker, negative size")
            << call([] { return APIService::collectAddEmotion("u", 64, -3); }) << QString()
            << QList<QByteArray>{"POST /myzorq/collect/addEmotion.zorq_x height=1&url=u&width=64"}
            << true;
        // The favourites list is fetched by GET, with no body.
        QTest::newRow("favourites list")
            << call([] { return APIService::collectMsgList(); }) << QString()
            << QList<QByteArray>{"GET /myzorq/collect/msgList.zorq_x"} << true;
        QTest::newRow("favourites list, no second try")
            << call([] { return APIService::collectMsgList(); }) << kList
            << QList<QByteArray>{"GET /myzorq/collect/msgList.zorq_x"} << false;
        QTest::newRow("delete a favourite")
            << call([] { return APIService::collectDeleteMsg(31); }) << QString()
            << QList<QByteArray>{"POST /myzorq/collect/deleteMsg.zorq_x id=31"} << true;
        // Whole degrees keep one decimal (30 becomes "30.0"). Other values use their shortest
        // form: 31.2304 stays as written and -0.1 keeps its sign.
        QTest::newRow("join location sharing, whole degrees")
            << call([] { return APIService::shareLocationJoin(5, 30, 121); }) << QString()
            << QList<QByteArray>{"POST /myzorq/chat/shareLocation/join.zorq_x "
                                 "lat=30.0&lng=121.0&sessionId=5"}
            << true;
        QTest::newRow("join location sharing, shortest decimals")
            << call([] { return APIService::shareLocationJoin(5, 31.2304, -0.1); }) << QString()
            << QList<QByteArray>{"POST /myzorq/chat/shareLocation/join.zorq_x "
                                 "lat=31.2304&lng=-0.1&sessionId=5"}
            << true;
    }

    void requests() { m_fixture.checkRequests(); }

    // A refusal's msg becomes the error text. A body with ok:true but code 1002 is still reported
    // as notLoggedIn, so the code is read even when ok is true.
    void plainPostsCarryTheServersRefusal() {
        m_fixture.answer(QStringLiteral("/collect/addMsg.zorq_x"),
                         "{\"ok\":false,\"msg\":\"已收藏\"}");
        const auto refused = runTask(APIService::collectAddMsg(QStringLiteral("{}")));
        QCOMPARE(kivo::test::apiErrorText(refused), QStringLiteral("已收藏"));
        m_fixture.answer(QStringLiteral("/chat/burnViewAck.zorq_x"), "{\"ok\":true,\"code\":1002}");
        const auto expired = runTask(APIService::burnViewAck(1, 2));
        QCOMPARE(kivo::test::apiErrorKind(expired), APIError::Kind::notLoggedIn);
    }

    void shareLocationStart_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<qint64>("sessionId"); // -1: fails
        QTest::addColumn<QString>("error");

        // sessionId may be a string ("77"), written in lower case, or found at the top level
        // instead of under data.
        QTest::newRow("camel case") << QByteArray("{\"ok\":true,\"data\":{\"sessionId\":\"77\"}}")
                                    << false << qint64(77) << QString();
        QTest::newRow("lower case only")
            << QByteArray("{\"data\":{\"sessionid\":9}}") << false << qint64(9) << QString();
        QTest::newRow("top level")
            << QByteArray("{\"sessionId\":4}") << false << qint64(4) << QString();
        QTest::newRow("bare path after a failure")
            << QByteArray("{\"data\":{\"sessionId\":6}}") << true << qint64(6) << QString();
        // A refusal reports a fixed message rather than the server's msg. Code 1001 gives the same
        // fixed text here, unlike the notLoggedIn kind burnViewAck reports for 1002.
        QTest::newRow("refusal") << QByteArray("{\"ok\":false,\"msg\":\"对方未开启\"}") << false
                                 << qint64(-1) << QStringLiteral("开启实时位置失败");
        QTest::newRow("expired login is just an answer")
            << QByteArray("{\"ok\":false,\"code\":1001}") << false << qint64(-1)
            << QStringLiteral("开启实时位置失败");
    }

    void shareLocationStart() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, firstFails);
        QFETCH(qint64, sessionId);
        QFETCH(QString, error);
        // Both paths carry the same answer, so the result does not depend on which path replied.
        // failFirst makes the suffixed path fail once with the given status.
        m_fixture.answer(kStart + ".zorq_x", answer);
        m_fixture.answer(kStart, answer);
        if (firstFails) m_fixture.failFirst(kStart + ".zorq_x", 404);
        const auto outcome = runTask(APIService::shareLocationStart(42, 31.5, 121));
        // lng 121 is sent as "121.0" under the whole-degree rule. The body is identical on the
        // fallback request.
        const QByteArray body = "chatlinkid=42&lat=31.5&lng=121.0";
        QList<QByteArray> expected{"POST /myzorq/chat/shareLocation/start.zorq_x " + body};
        if (firstFails) expected.append("POST /myzorq/chat/shareLocation/start " + body);
        QCOMPARE(m_fixture.sent(), expected);
        if (sessionId >= 0) {
            QCOMPARE(outcome.value, sessionId);
        } else {
            QCOMPARE(kivo::test::apiErrorText(outcome), error);
        }
    }

    // When both paths fail, the error text comes from the second failure (HTTP 502); the first
    // status is not reported.
    void shareLocationStartReportsTheSecondFailure() {
        m_fixture.failFirst(kStart + ".zorq_x", 500);
        m_fixture.failFirst(kStart, 502);
        const auto outcome = runTask(APIService::shareLocationStart(1, 0, 0));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("HTTP 502"));
    }

    // A top-level array with any non-object gives an empty result, and so does "list". Under
    // "data", non-objects are skipped and the objects kept. "data" wins over "list". A string id
    // "12" is read, and "x" drops its row.
    void favouriteRows_data() {
        QTest::addColumn<QByteArray>("data"); // the envelope's data
        QTest::addColumn<QList<qint64>>("ids");

        QTest::newRow("list of objects")
            << QByteArray("[{\"id\":1},{\"id\":2}]") << QList<qint64>{1, 2};
        QTest::newRow("list with a number gives nothing")
            << QByteArray("[{\"id\":1},{\"id\":2},3]") << QList<qint64>{};
        QTest::newRow("data with a number keeps the objects")
            << QByteArray("{\"data\":[{\"id\":1},3,{\"id\":2}]}") << QList<qint64>{1, 2};
        QTest::newRow("data before list")
            << QByteArray("{\"data\":[{\"id\":1}],\"list\":[{\"id\":9}]}") << QList<qint64>{1};
        QTest::newRow("list") << QByteArray("{\"list\":[{\"id\":5}]}") << QList<qint64>{5};
        QTest::newRow("list with a number gives nothing")
            << QByteArray("{\"list\":[{\"id\":5},true]}") << QList<qint64>{};
        QTest::newRow("rows without an id are skipped")
            << QByteArray("[{\"title\":\"a\"},{\"id\":\"12\"},{\"id\":\"x\"}]")
            << QList<qint64>{12};
        QTest::newRow("no rows") << QByteArray("\"text\"") << QList<qint64>{};
    }

    void favouriteRows() {
        QFETCH(QByteArray, data);
        QFETCH(QList<qint64>, ids);
        // answerData places the given text as the envelope's data, so each row only spells out
        // that part.
        m_fixture.answerData(kList, data);
        const auto outcome = runTask(APIService::collectMsgList());
        QVERIFY(outcome.value);
        QList<qint64> got;
        for (const CollectedMessage& item : *outcome.value)
            got.append(item.id);
        QCOMPARE(got, ids);
    }

    // Row one has both payload and content, and createTime alongside t. Row two has non-text
    // title, msgType and thumbUrl, and no createTime. Row three has an object content and a blank
    // title.
    void favouriteFields() {
        m_fixture.answerData(
            kList, "[{\"id\":1,\"title\":\"标题\",\"msgType\":\"text\",\"contentType\":\"1\","
                   "\"payload\":\"P\",\"content\":\"C\",\"thumbUrl\":\"/t.jpg\","
                   "\"createTime\":\"2024-05-01\",\"t\":\"x\"},"
                   "{\"id\":2,\"title\":5,\"msgType\":3,\"content\":\"C2\",\"thumbUrl\":7,"
                   "\"t\":\"2024-05-02\"},{\"id\":3,\"content\":{\"a\":1},\"title\":\" \"}]");
        const auto outcome = runTask(APIService::collectMsgList());
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 3);
        CollectedMessage first;
        first.id = 1;
        first.title = QStringLiteral("标题");
        first.msgType = QStringLiteral("text");
        // The text "1" is read as the number 1, and payload "P" is preferred over content "C".
        first.contentType = 1;
        first.payload = QStringLiteral("P");
        first.thumbUrl = QStringLiteral("/t.jpg");
        first.createTime = QStringLiteral("2024-05-01");
        QCOMPARE(outcome.value->at(0), first);
        CollectedMessage second;
        second.id = 2;
        // A non-text title falls back to this placeholder. Non-text msgType and thumbUrl stay at
        // their defaults, content "C2" fills payload, and t fills the missing createTime.
        second.title = QStringLiteral("[收藏]");
        second.payload = QStringLiteral("C2");
        second.createTime = QStringLiteral("2024-05-02");
        QCOMPARE(outcome.value->at(1), second);
        // Texts are taken as they are, blank ones too; objects are no text.
        QCOMPARE(outcome.value->at(2).title, QStringLiteral(" "));
        QCOMPARE(outcome.value->at(2).payload, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAPIChatExtras)
#include "test_api_chat_extras.moc"
