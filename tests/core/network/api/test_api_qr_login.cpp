// QR-code login: the code, the phase rules and the poll against the local
// server.
#include "network/api/api_qr_login.h"
#include "network/api_client.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/task_runner.h"

#include <QTest>

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorKind;
using kivo::test::apiErrorText;
using kivo::test::jsonObject;
using kivo::test::jsonValue;
using kivo::test::runTask;

// Registering the enum lets QRCheckPhase serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(kivo::QRCheckPhase)

class TestAPIQRLogin : public QObject {
    Q_OBJECT

private:
    // The fixture is started once and reset before every test and row, which also clears the
    // server's recorded requests.
    kivo::test::APIFixture m_fx;

    // A session token as the check's answer would leave it: a cookie set by
    // an earlier answer of the API server.
    void storeSession() {
        Reply seeded = Reply::success();
        seeded.withCookie("zorq_session", "tok");
        m_fx.server.setReply(QStringLiteral("/myzorq/seed"), seeded);
        // With PathSuffix::none only "/myzorq/seed" is hit, and that is exactly the route the
        // reply was set on, so there is no fallback.
        QVERIFY(runTask(APIClient::shared().postJSON<EmptyData>(QStringLiteral("/seed"), {},
                                                                PathSuffix::none))
                    .value);
        // This confirms the Set-Cookie from the reply reached the shared cookie store, which later
        // requests then send.
        QCOMPARE(CookieStore::shared().token(), QStringLiteral("tok"));
        // The seed request is dropped so that requests().first() and callCount in the check tests
        // only see the check's own traffic.
        m_fx.server.clearRequests();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

    void displayPayload_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("payload");
        QTest::newRow("empty qrcode, content")
            << QByteArray("{\"qrcode\": \"\", \"content\": \"X\"}") << "X";
        QTest::newRow("qrcode first") << QByteArray("{\"qrcode\": \"Q\", \"url\": \"U\"}") << "Q";
        QTest::newRow("url last") << QByteArray("{\"content\": \"\", \"url\": \"U\"}") << "U";
        QTest::newRow("uuid only") << QByteArray("{\"uuid\": \"u-1\"}") << "zorqim://weblogin/u-1";
        QTest::newRow("empty uuid") << QByteArray("{\"uuid\": \"\"}") << "zorqim://weblogin/";
        QTest::newRow("nothing") << QByteArray("{}") << "";
    }
    void displayPayload() {
        QFETCH(QByteArray, code);
        QFETCH(QString, payload);
        QCOMPARE(LoginQRCode::decode(jsonValue(code))->displayPayload(), payload);
    }

    // A GET behaves like the payment POSTs: a 404 on the suffixed path makes the call repeat it on
    // the bare path.
    void fetchFallsBackToTheBarePath() {
        m_fx.server.setReply(m_fx.route("/login/qrcode", PathSuffix::zorq), Reply::raw(404, "no"));
        m_fx.server.setReply(m_fx.route("/login/qrcode"),
                             Reply::success(QJsonObject{{"uuid", "u-7"}}));
        const auto outcome = runTask(APIService::fetchLoginQRCode());
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->uuid, QStringLiteral("u-7"));
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"GET /myzorq/login/qrcode.zorq_x",
                                                 "GET /myzorq/login/qrcode"}));
    }

    // The default reply answers both paths. A decode failure on the suffixed path also leads to
    // the bare path, as the two requests show, and the last decode error is what comes back.
    void fetchOfACodeWithANumberFailsToDecode() {
        m_fx.server.setDefaultReply(Reply::success(QJsonObject{{"uuid", 5}}));
        const auto outcome = runTask(APIService::fetchLoginQRCode());
        QCOMPARE(apiErrorKind(outcome), APIError::Kind::decode);
        QCOMPARE(m_fx.sent().size(), 2);
    }

    // Numbers map -1 and 3 to expired, 0 to pending, 1 to scanned and 2 to success, and any other
    // number to pending. Text is matched by word regardless of case or as numeric text, and
    // anything else is pending. In an object, a truthy flag means success, but a false flag does
    // not decide the phase. The first present key among status, state and code decides, even when
    // it is null, which is why state 2 is ignored in that row. "登录成功" in msg gives success over
    // status 0, and a list is pending.
    void parsePhase_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QRCheckPhase>("phase");
        QTest::newRow("-1") << QByteArray("-1") << QRCheckPhase::expired;
        QTest::newRow("0") << QByteArray("0") << QRCheckPhase::pending;
        QTest::newRow("1") << QByteArray("1") << QRCheckPhase::scanned;
        QTest::newRow("2") << QByteArray("2") << QRCheckPhase::success;
        QTest::newRow("3") << QByteArray("3") << QRCheckPhase::expired;
        QTest::newRow("9") << QByteArray("9") << QRCheckPhase::pending;
        QTest::newRow("CONFIRMED") << QByteArray("\"CONFIRMED\"") << QRCheckPhase::success;
        QTest::newRow("text -1") << QByteArray("\"-1\"") << QRCheckPhase::expired;
        QTest::newRow("Scanned") << QByteArray("\"Scanned\"") << QRCheckPhase::scanned;
        QTest::newRow("other text") << QByteArray("\"waiting\"") << QRCheckPhase::pending;
        QTest::newRow("flag 1") << QByteArray("{\"loginSuccess\": 1}") << QRCheckPhase::success;
        QTest::newRow("false flag does not decide")
            << QByteArray("{\"loggedIn\": false, \"status\": 1}") << QRCheckPhase::scanned;
        QTest::newRow("state Expired")
            << QByteArray("{\"state\": \"Expired\"}") << QRCheckPhase::expired;
        QTest::newRow("first present key wins")
            << QByteArray("{\"status\": null, \"state\": 2}") << QRCheckPhase::pending;
        QTest::newRow("code") << QByteArray("{\"code\": 3}") << QRCheckPhase::expired;
        QTest::newRow("success word after an unknown status")
            << QByteArray("{\"status\": 0, \"msg\": \"登录成功\"}") << QRCheckPhase::success;
        QTest::newRow("success word without status")
            << QByteArray("{\"msg\": \"登录成功\"}") << QRCheckPhase::success;
        QTest::newRow("list") << QByteArray("[2]") << QRCheckPhase::pending;
    }
    void parsePhase() {
        QFETCH(QByteArray, value);
        QFETCH(QRCheckPhase, phase);
        QCOMPARE(QRCheckResult::phaseOf(jsonValue(value)), phase);
    }

    // session stores a cookie before the check, userReadable decides whether /user/curr succeeds,
    // and currRequests is how many times that route must be asked. A bare data value is wrapped as
    // {"status": data}, and a text value is also copied into msg. The message falls back to the
    // envelope's msg. A refusal or non-object data returns the whole envelope as raw. A refusal is
    // expired only when its msg contains "过期" or "Expired". An ok that is not literally true
    // counts as no success.
    void check_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("userReadable");
        QTest::addColumn<QRCheckPhase>("phase");
        QTest::addColumn<QString>("message"); // "-": none
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("currRequests");
        QTest::newRow("data 2") << QByteArray("{\"ok\": true, \"data\": 2}") << false << false
                                << QRCheckPhase::success << "-" << QByteArray("{\"status\": 2}")
                                << 0;
        QTest::newRow("data SCANNED")
            << QByteArray("{\"ok\": true, \"data\": \"SCANNED\"}") << false << false
            << QRCheckPhase::scanned << "SCANNED"
            << QByteArray("{\"status\": \"SCANNED\", \"msg\": \"SCANNED\"}") << 0;
        QTest::newRow("state Expired")
            << QByteArray("{\"ok\": true, \"msg\": \"m\", \"data\": {\"state\": \"Expired\"}}")
            << false << false << QRCheckPhase::expired << "m"
            << QByteArray("{\"state\": \"Expired\"}") << 0;
        // With a stored session, a non-refusal answer makes the check read the current user. A
        // successful read turns status 0 into success, while a failed read keeps the decoded
        // phase. A refusal never reads the user, even with a session.
        QTest::newRow("session confirmed by the current user")
            << QByteArray("{\"ok\": true, \"data\": {\"status\": 0}}") << true << true
            << QRCheckPhase::success << "-" << QByteArray("{\"status\": 0}") << 1;
        QTest::newRow("session not confirmed keeps the phase")
            << QByteArray("{\"ok\": true, \"data\": {\"status\": 1, \"msg\": \"已扫码\"}}") << true
            << false << QRCheckPhase::scanned << "已扫码"
            << QByteArray("{\"status\": 1, \"msg\": \"已扫码\"}") << 1;
        QTest::newRow("success word without a session")
            << QByteArray("{\"ok\": true, \"msg\": \"登录成功\", \"data\": {\"status\": 0}}")
            << false << false << QRCheckPhase::success << "登录成功"
            << QByteArray("{\"status\": 0}") << 0;
        QTest::newRow("refusal with 过期")
            << QByteArray("{\"ok\": false, \"msg\": \"二维码已过期\"}") << true << true
            << QRCheckPhase::expired << "二维码已过期"
            << QByteArray("{\"ok\": false, \"msg\": \"二维码已过期\"}") << 0;
        QTest::newRow("refusal with Expired")
            << QByteArray("{\"ok\": false, \"msg\": \"QR Expired\"}") << false << false
            << QRCheckPhase::expired << "QR Expired"
            << QByteArray("{\"ok\": false, \"msg\": \"QR Expired\"}") << 0;
        QTest::newRow("bare refusal")
            << QByteArray("{\"ok\": false}") << false << false << QRCheckPhase::pending << "-"
            << QByteArray("{\"ok\": false}") << 0;
        QTest::newRow("list data reads the envelope's code")
            << QByteArray("{\"ok\": true, \"code\": 1, \"data\": []}") << false << false
            << QRCheckPhase::scanned << "-"
            << QByteArray("{\"ok\": true, \"code\": 1, \"data\": []}") << 0;
        QTest::newRow("list data without a status")
            << QByteArray("{\"ok\": true, \"msg\": \"等待\", \"data\": []}") << false << false
            << QRCheckPhase::pending << "等待"
            << QByteArray("{\"ok\": true, \"msg\": \"等待\", \"data\": []}") << 0;
        QTest::newRow("ok as a number is no success")
            << QByteArray("{\"ok\": 1, \"data\": 2}") << false << false << QRCheckPhase::pending
            << "-" << QByteArray("{\"ok\": 1, \"data\": 2}") << 0;
    }
    void check() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, session);
        QFETCH(bool, userReadable);
        QFETCH(QRCheckPhase, phase);
        QFETCH(QString, message);
        QFETCH(QByteArray, raw);
        QFETCH(int, currRequests);
        // storeSession runs before the replies are set and clears its own request, so the first
        // recorded request below is the check.
        if (session) storeSession();
        m_fx.server.setReply(m_fx.route("/login/qrcode/check", PathSuffix::zorq),
                             Reply::json(jsonValue(answer)));
        m_fx.server.setReply(m_fx.route("/user/curr"),
                             userReadable ? Reply::success(QJsonObject{{"id", 3}})
                                          : Reply::failure(QStringLiteral("未登录")));
        // The space in "u 1" must be percent-encoded in the query, which is why the target below
        // ends "u%201".
        const auto outcome = runTask(APIService::checkLoginQRCode(QStringLiteral("u 1")));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->phase, phase);
        QCOMPARE(outcome.value->message,
                 message == u"-" ? std::nullopt : std::optional<QString>(message));
        QCOMPARE(outcome.value->raw, jsonObject(raw));
        QCOMPARE(m_fx.server.requests().first().target,
                 QByteArray("/myzorq/login/qrcode/check.zorq_x?uuid=u%201"));
        QCOMPARE(m_fx.server.callCount(m_fx.route("/user/curr")), currRequests);
        // When the user is read, that read is the final request and goes as a POST to the bare
        // path with no suffix.
        if (currRequests) QCOMPARE(m_fx.sent().last(), QByteArray("POST /myzorq/user/curr"));
    }

    // The cookie that the check's answer sets is the stored session by the
    // time the current user is read.
    void checkAdoptsTheAnswersSession() {
        Reply answer = Reply::json(jsonValue("{\"ok\": true, \"data\": {\"status\": 1}}"));
        // init left no stored session, so the only cookie the /user/curr request can carry is the
        // one from this answer. Status 1 alone would be scanned, so success here comes only from
        // the user read.
        answer.withCookie("zorq_session", "fresh");
        m_fx.server.setReply(m_fx.route("/login/qrcode/check", PathSuffix::zorq), answer);
        m_fx.server.setReply(m_fx.route("/user/curr"), Reply::success(QJsonObject{{"id", 3}}));
        const auto outcome = runTask(APIService::checkLoginQRCode(QStringLiteral("u")));
        QCOMPARE(outcome.value->phase, QRCheckPhase::success);
        QCOMPARE(m_fx.server.requests(m_fx.route("/user/curr")).first().header("Cookie"),
                 QByteArray("zorq_session=fresh"));
    }

    // A 500 on the suffixed path is covered by the bare path's answer, and data 1 gives scanned.
    void checkFailsOnlyWhenBothPathsFail() {
        m_fx.server.setReply(m_fx.route("/login/qrcode/check", PathSuffix::zorq),
                             Reply::raw(500, "x"));
        m_fx.server.setReply(m_fx.route("/login/qrcode/check"),
                             Reply::json(jsonValue("{\"ok\": true, \"data\": 1}")));
        auto outcome = runTask(APIService::checkLoginQRCode(QStringLiteral("u")));
        QCOMPARE(outcome.value->phase, QRCheckPhase::scanned);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"GET /myzorq/login/qrcode/check.zorq_x?uuid=u",
                                                 "GET /myzorq/login/qrcode/check?uuid=u"}));
        // Only the bare reply changes. The suffixed path still answers 500, so both now fail, and
        // the bare path's "HTTP 503" is the error returned.
        m_fx.server.setReply(m_fx.route("/login/qrcode/check"), Reply::raw(503, "y"));
        outcome = runTask(APIService::checkLoginQRCode(QStringLiteral("u")));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("HTTP 503"));
    }
};

// Runs the QR login tests with an event loop and no GUI.
QTEST_GUILESS_MAIN(TestAPIQRLogin)
#include "test_api_qr_login.moc"
