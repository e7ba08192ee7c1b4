// Bootstrap configuration, password login, the current user and the app lock
// against the local server.
#include "fakezorq/demo_account.h"
#include "network/api/api_login.h"
#include "network/cookie_store.h"
#include "network/password_hasher.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/task_runner.h"

#include <QRegularExpression>
#include <QTest>

// Registers Reply with the meta-type system so QList<Reply> can be a QTest data column in
// login_data.
Q_DECLARE_METATYPE(fakezorq::Reply)

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorKind;
using kivo::test::apiErrorText;
using kivo::test::jsonValue;
using kivo::test::runTask;

namespace {

const QString kResTarget = QStringLiteral("kivo.resTarget");

// A successful /user/curr answer carrying the given id. The login rows use 5 and check that the
// returned user has id 5.
Reply userReply(qint64 id) {
    return Reply::success(QJsonObject{{"id", id}, {"nick", "小明"}});
}

} // namespace

class TestAPILogin : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and reset by init before every test function and data row.
    // Queued replies and recorded requests therefore belong to one case only.
    kivo::test::APIFixture m_fx;

    // Collects the pd5 form value of each recorded /login request, in the order sent. login uses
    // it to tell the first attempt's password form from the second's.
    QStringList pd5Sent() const {
        QStringList values;
        for (const auto& request : m_fx.server.requests(m_fx.route("/login")))
            values.append(request.param(QStringLiteral("pd5")));
        return values;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

    // Each row gives the answer's data, the stored target afterwards, the session cookie name
    // afterwards, and the JSON whose decoding the returned config must equal. "zorq_session" is
    // the name when nothing changes it.
    void baseConfig_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("resTarget");  // "-": left as it was
        QTest::addColumn<QString>("cookieName"); // the name afterwards
        QTest::addColumn<QByteArray>("record");  // the decoded record as JSON
        QTest::newRow("bare host gets https")
            << QByteArray("{\"res_server\": \"res.example.com\", \"session_cookie_name\": "
                          "\"zorq_sid\", \"im_heartbeat_timeout\": 30, \"zorqim_title\": \"T\"}")
            << "https://res.example.com"
            << "zorq_sid"
            << QByteArray("{\"res_server\": \"res.example.com\", \"session_cookie_name\": "
                          "\"zorq_sid\", \"im_heartbeat_timeout\": 30, \"zorqim_title\": \"T\"}");
        QTest::newRow("http kept")
            << QByteArray("{\"res_server\": \"http://r.example\"}") << "http://r.example"
            << "zorq_session" << QByteArray("{\"res_server\": \"http://r.example\"}");
        QTest::newRow("https kept")
            << QByteArray("{\"res_server\": \"https://r.example\"}") << "https://r.example"
            << "zorq_session" << QByteArray("{\"res_server\": \"https://r.example\"}");
        QTest::newRow("prefix test is case-sensitive")
            << QByteArray("{\"res_server\": \"HTTP://r.example\"}") << "https://HTTP://r.example"
            << "zorq_session" << QByteArray("{\"res_server\": \"HTTP://r.example\"}");
        // These values are neither bare hosts nor http(s) addresses, so the stored target keeps
        // its old value. The returned record still carries the value as sent.
        QTest::newRow("a scheme that only begins with http is not taken")
            << QByteArray("{\"res_server\": \"httpx://evil.example\"}") << "-"
            << "zorq_session" << QByteArray("{\"res_server\": \"httpx://evil.example\"}");
        QTest::newRow("no address even with https in front")
            << QByteArray("{\"res_server\": \"javascript:alert(1)\"}") << "-"
            << "zorq_session" << QByteArray("{\"res_server\": \"javascript:alert(1)\"}");
        // An empty server and a non-string cookie name are both ignored. The record compares equal
        // to decoding an empty object.
        QTest::newRow("empty server, numeric name change nothing")
            << QByteArray("{\"res_server\": \"\", \"session_cookie_name\": 5}") << "-"
            << "zorq_session" << QByteArray("{}");
        // A text heartbeat makes the record compare equal to decoding {}. The target and cookie
        // name taken from the same answer are still applied.
        QTest::newRow("text heartbeat fails the record, effects stay")
            << QByteArray("{\"res_server\": \"r.example\", \"session_cookie_name\": \"zorq_x1\", "
                          "\"im_heartbeat_timeout\": \"30\"}")
            << "https://r.example"
            << "zorq_x1" << QByteArray("{}");
        // Non-object data changes nothing, yet the call still returns a config equal to decoding
        // {}.
        QTest::newRow("null data") << QByteArray("null") << "-"
                                   << "zorq_session" << QByteArray("{}");
        QTest::newRow("list data") << QByteArray("[{\"res_server\": \"r\"}]") << "-"
                                   << "zorq_session" << QByteArray("{}");
    }
    // Every row succeeds, including null and list data; only the side effects and the decoded
    // record differ. Exactly one POST goes out.
    void baseConfig() {
        QFETCH(QByteArray, data);
        QFETCH(QString, resTarget);
        QFETCH(QString, cookieName);
        QFETCH(QByteArray, record);
        UserDefaults::setValue(kResTarget, QStringLiteral("https://before.example"));
        m_fx.server.setReply(m_fx.route("/config/base"), Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::fetchBaseConfig());
        QVERIFY(outcome.value);
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"POST /myzorq/config/base"});
        QCOMPARE(UserDefaults::stringValue(kResTarget),
                 resTarget == u"-" ? QStringLiteral("https://before.example") : resTarget);
        QCOMPARE(CookieStore::shared().cookieName(), cookieName);
        // Compares against BaseConfig::decode of the row's record, so the expectation follows that
        // decoder's rules instead of restating its fields.
        QCOMPARE(*outcome.value, APIService::BaseConfig::decode(jsonValue(record)).value());
    }

    // A failure answer's message becomes the error text unchanged.
    void baseConfigFailureIsThrown() {
        m_fx.server.setReply(m_fx.route("/config/base"), Reply::failure(QStringLiteral("维护中")));
        const auto outcome = runTask(APIService::fetchBaseConfig());
        QCOMPARE(apiErrorText(outcome), QStringLiteral("维护中"));
    }

    // The plain form is the MD5 hex of the salt followed by the password: 32 lowercase hex digits.
    // The protected form is that hex string AES-encrypted with the hasher's key, 64 characters
    // long.
    void passwordForms() {
        const QString plain = api::plainPasswordForm(QStringLiteral("secret"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(plain).hasMatch());
        QCOMPARE(plain, PasswordHasher::md5Hex((PasswordHasher::salt() + "secret").toUtf8()));
        const QString protectedForm = api::protectedPasswordForm(QStringLiteral("secret"));
        QCOMPARE(protectedForm.size(), 64);
        QCOMPARE(protectedForm, PasswordHasher::aesEncrypt(plain, PasswordHasher::aesKey()));
    }

    // The login's attempts: which requests go out, in order, and what the
    // caller gets.
    void login_data() {
        // Replies are queued per route and handed out in order. paths lists the sent paths without
        // the "/myzorq" prefix.
        QTest::addColumn<QList<Reply>>("loginReplies");
        QTest::addColumn<QList<Reply>>("currReplies");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("error"); // empty: the user comes back
        const QString login = QStringLiteral("/login");
        const QString curr = QStringLiteral("/user/curr");
        QTest::newRow("first attempt")
            << QList<Reply>{Reply::success()} << QList<Reply>{userReply(5)}
            << QStringList{login, curr} << QString();
        // A refusal whose message counts as a password problem makes login send /login a second
        // time, with the plain password form.
        QTest::newRow("password word retries with the plain form")
            << QList<Reply>{Reply::failure(QStringLiteral("密码错误")), Reply::success()}
            << QList<Reply>{userReply(5)} << QStringList{login, login, curr} << QString();
        // The retry also covers /user/curr. A failed current-user request with such a message
        // restarts from /login, giving four requests.
        QTest::newRow("curr failure with a retry word sends /login again")
            << QList<Reply>{Reply::success()}
            << QList<Reply>{Reply::failure(QStringLiteral("参数错误")), userReply(5)}
            << QStringList{login, curr, login, curr} << QString();
        QTest::newRow("fourth word")
            << QList<Reply>{Reply::failure(QStringLiteral("口令不正确")), Reply::success()}
            << QList<Reply>{userReply(5)} << QStringList{login, login, curr} << QString();
        // A raw HTTP error is not a server refusal: no retry, and the error text is "HTTP 500".
        QTest::newRow("HTTP status is not retried")
            << QList<Reply>{Reply::raw(500, "down")} << QList<Reply>{userReply(5)}
            << QStringList{login} << QStringLiteral("HTTP 500");
        // A refusal message outside the retry set ends the login after one request.
        QTest::newRow("other refusal is not retried")
            << QList<Reply>{Reply::failure(QStringLiteral("账号已冻结"))}
            << QList<Reply>{userReply(5)} << QStringList{login} << QStringLiteral("账号已冻结");
        // Only one retry is made. The second refusal's message is what the caller sees, even
        // though the first message would have triggered a retry.
        QTest::newRow("second failure is thrown")
            << QList<Reply>{Reply::failure(QStringLiteral("用户名不存在")),
                            Reply::failure(QStringLiteral("请稍后再试"))}
            << QList<Reply>{userReply(5)} << QStringList{login, login}
            << QStringLiteral("请稍后再试");
    }
    void login() {
        QFETCH(QList<Reply>, loginReplies);
        QFETCH(QList<Reply>, currReplies);
        QFETCH(QStringList, paths);
        QFETCH(QString, error);
        m_fx.server.setReplies(m_fx.route("/login"), loginReplies);
        m_fx.server.setReplies(m_fx.route("/user/curr"), currReplies);
        // Spaces and "@" in the credentials check that the form encoding carries them through
        // unchanged.
        const auto outcome =
            runTask(APIService::login(QStringLiteral("zhang san"), QStringLiteral("p@ss word")));
        QStringList sentPaths;
        for (const auto& request : m_fx.server.requests()) {
            QCOMPARE(request.method, QByteArray("POST"));
            // mid(7) drops the seven characters of "/myzorq".
            sentPaths.append(QString::fromUtf8(request.path).mid(7)); // without "/myzorq"
        }
        QCOMPARE(sentPaths, paths);
        if (error.isEmpty()) {
            QVERIFY(outcome.value);
            QCOMPARE(outcome.value->id, 5);
        } else {
            QCOMPARE(apiErrorText(outcome), error);
        }
        // The first attempt always sends the protected form. Where a second /login went out, it
        // carried the plain form.
        const QStringList pd5 = pd5Sent();
        QCOMPARE(pd5.first(), api::protectedPasswordForm(QStringLiteral("p@ss word")));
        if (pd5.size() > 1)
            QCOMPARE(pd5.at(1), api::plainPasswordForm(QStringLiteral("p@ss word")));
        for (const auto& request : m_fx.server.requests(m_fx.route("/login"))) {
            QCOMPARE(request.param(QStringLiteral("loginname")), QStringLiteral("zhang san"));
            // Each login form holds exactly two items, loginname and pd5, on every attempt.
            QCOMPARE(request.formItems().size(), 2);
        }
        for (const auto& request : m_fx.server.requests(m_fx.route("/user/curr")))
            QVERIFY(request.body.isEmpty());
    }

    // The session cookie of the login answer is the one the current-user
    // request carries, and it stays stored when that request fails.
    void loginCarriesTheNewSession() {
        // The login answer sets the session cookie that the following request must carry.
        Reply accepted = Reply::success();
        accepted.withCookie("zorq_session", "tok123");
        m_fx.server.setReply(m_fx.route("/login"), accepted);
        // A raw 502 fails the current-user request without a retry, as the single recorded request
        // shows.
        m_fx.server.setReply(m_fx.route("/user/curr"), Reply::raw(502, "bad gateway"));
        const auto outcome =
            runTask(APIService::login(QStringLiteral("demo"), QStringLiteral("x")));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("HTTP 502"));
        const auto curr = m_fx.server.requests(m_fx.route("/user/curr"));
        QCOMPARE(curr.size(), 1);
        QCOMPARE(curr.first().header("Cookie"), QByteArray("zorq_session=tok123"));
        // The token from the login answer stays stored after the later failure.
        QCOMPARE(CookieStore::shared().token(), QStringLiteral("tok123"));
    }

    // Only an object counts as user data. Null, a list and a scalar all fail with the same fixed
    // message.
    void currentUserDict_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("isObject");
        QTest::newRow("object") << QByteArray("{\"id\": 1, \"ext\": {\"uidFind\": 0}}") << true;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("list") << QByteArray("[{\"id\": 1}]") << false;
        QTest::newRow("scalar") << QByteArray("7") << false;
    }
    void currentUserDict() {
        QFETCH(QByteArray, data);
        QFETCH(bool, isObject);
        m_fx.server.setReply(m_fx.route("/user/curr"), Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::currentUserDict());
        if (isObject)
            QCOMPARE(QJsonValue(*outcome.value), jsonValue(data));
        else
            QCOMPARE(apiErrorText(outcome), QStringLiteral("用户信息为空"));
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"POST /myzorq/user/curr"});
    }

    // appLockStatus tries the ".zorq_x" path first. A 404 there makes it post to the bare path,
    // whose answer is decoded.
    void appLockStatusFallsBackToTheBarePath() {
        m_fx.server.setReply(m_fx.route("/user/appLock/status", PathSuffix::zorq),
                             Reply::raw(404, "no"));
        m_fx.server.setReply(m_fx.route("/user/appLock/status"),
                             Reply::success(QJsonObject{{"locked", 1}, {"unlockRequested", 0}}));
        const auto outcome = runTask(APIService::appLockStatus());
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->locked, 1);
        QCOMPARE(outcome.value->unlockRequested, 0);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"POST /myzorq/user/appLock/status.zorq_x",
                                                 "POST /myzorq/user/appLock/status"}));
    }

    // The default reply answers both paths with a text "locked" that cannot be decoded. Both paths
    // are tried, and the error kind is decode, not server.
    void appLockStatusThatDoesNotDecodeFailsOnBothPaths() {
        m_fx.server.setDefaultReply(Reply::success(QJsonObject{{"locked", "1"}}));
        const auto outcome = runTask(APIService::appLockStatus());
        QCOMPARE(apiErrorKind(outcome), APIError::Kind::decode);
        QCOMPARE(m_fx.sent().size(), 2);
    }

    void appLockReports_data() {
        QTest::addColumn<bool>("unlock");
        QTest::addColumn<QString>("path");
        QTest::newRow("report lock") << false << "/user/appLock/reportLock";
        QTest::newRow("request unlock") << true << "/user/appLock/requestUnlock";
    }
    // Both report calls try the suffixed path, then the bare one. When both refuse, the second
    // path's message is the one returned.
    void appLockReports() {
        QFETCH(bool, unlock);
        QFETCH(QString, path);
        m_fx.server.setReply(m_fx.route(path, PathSuffix::zorq),
                             Reply::failure(QStringLiteral("first")));
        m_fx.server.setReply(m_fx.route(path), Reply::failure(QStringLiteral("second")));
        auto outcome =
            runTask(unlock ? APIService::appLockRequestUnlock() : APIService::appLockReportLock());
        QCOMPARE(apiErrorText(outcome), QStringLiteral("second"));
        QCOMPARE(m_fx.sent(),
                 (QList<QByteArray>{"POST " + m_fx.route(path, PathSuffix::zorq).toUtf8(),
                                    "POST " + m_fx.route(path).toUtf8()}));
        // Recorded requests are cleared so the count below covers only the second call. Once the
        // suffixed path succeeds, the bare path, still set to fail, is never reached.
        m_fx.server.clearRequests();
        m_fx.server.setReply(m_fx.route(path, PathSuffix::zorq), Reply::success());
        outcome =
            runTask(unlock ? APIService::appLockRequestUnlock() : APIService::appLockReportLock());
        QVERIFY(outcome.value);
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // The standalone server's demo account accepts what the client sends.
    void demoAccount() {
        // The demo account is installed on the same server, and the base config, login and
        // current-user calls must all succeed against it as the client sends them.
        fakezorq::installDemoAccount(m_fx.server);
        QVERIFY(runTask(APIService::fetchBaseConfig()).value);
        auto outcome =
            runTask(APIService::login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->id, 10001);
        // One /login call: the demo server accepts the protected form on the first attempt.
        QCOMPARE(m_fx.server.callCount(m_fx.route("/login")), 1);
        QVERIFY(runTask(APIService::currentUserDict()).value);

        // Clearing the cookies removes the session from the first login. Without a session, the
        // final currentUserDict reports notLoggedIn.
        CookieStore::shared().clear();
        m_fx.server.clearRequests();
        outcome = runTask(APIService::login(QStringLiteral("demo"), QStringLiteral("demo124")));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("用户名或密码错误"));
        // This count is taken after the recorded requests were cleared.
        QCOMPARE(m_fx.server.callCount(m_fx.route("/login")), 2);
        QCOMPARE(apiErrorKind(runTask(APIService::currentUserDict())), APIError::Kind::notLoggedIn);
    }
};

// Runs the tests with a QCoreApplication, so no GUI is required.
QTEST_GUILESS_MAIN(TestAPILogin)
#include "test_api_login.moc"
