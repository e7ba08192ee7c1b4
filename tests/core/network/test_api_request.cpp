// The retry shapes of the API operations, against the local test server.
#include "fakezorq/fake_zorq.h"
#include "network/api_request.h"
#include "network/cookie_store.h"
#include "settings/user_defaults.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QTest>

using namespace kivo;
using fakezorq::FakeZorq;
using fakezorq::Reply;
using kivo::test::runTask;

// Each test gets a new client whose auth-expired handler counts its runs into m_authExpiredRuns.
// init clears the server's routes and request log, so sent() lists only the requests of the
// current test.
class TestAPIRequest : public QObject {
    Q_OBJECT

private:
    kivo::test::TestEnvironment m_env;
    FakeZorq m_server;
    std::unique_ptr<APIClient> m_client;
    int m_authExpiredRuns = 0;

    // Formats each recorded request as method, space and target, plus a space and the body when
    // the body is not empty. Examples are "POST /myzorq/y id=3" and "GET /myzorq/b".
    QList<QByteArray> sent() const {
        QList<QByteArray> lines;
        for (const auto& request : m_server.requests())
            lines.append(request.method + ' ' + request.target +
                         (request.body.isEmpty() ? "" : " " + request.body));
        return lines;
    }

    // Returns a factory that suffixFallback can call once per suffix. It holds copies of path and
    // params, but only a raw client pointer, valid while m_client lives.
    auto suffixedPost(const QString& path, const APIParams& params) {
        APIClient* client = m_client.get();
        return [client, path, params](PathSuffix suffix) {
            return client->postJSON<AnyJSON>(path, params, suffix);
        };
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }

    void init() {
        m_env.resetDefaults();
        CookieStore::shared().clear();
        m_server.clearRoutes();
        m_server.clearRequests();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_server.baseUrl().toString());
        m_client = std::make_unique<APIClient>();
        m_authExpiredRuns = 0;
        // Captures this, so the count lives in the fixture and init resets it to zero before
        // installing the handler.
        m_client->onAuthExpired = [this] { ++m_authExpiredRuns; };
    }

    // The .zorq_x path answers 404, so the bare path is tried next and succeeds. Exactly two POSTs
    // go out, suffixed first, and a plus sign in a value is sent as %2B both times.
    void suffixFallbackTriesTheBarePathOnce() {
        m_server.setReply(QStringLiteral("/myzorq/user/appLock/status.zorq_x"),
                          Reply::raw(404, "no"));
        m_server.setReply(QStringLiteral("/myzorq/user/appLock/status"),
                          Reply::success(QJsonObject{{"locked", 1}}));
        const APIParams params{{"a", "1+1"}};
        const auto outcome = runTask(
            api::suffixFallback(suffixedPost(QStringLiteral("/user/appLock/status"), params)));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->toObject().value("locked").toInt(), 1);
        QCOMPARE(sent(), (QList<QByteArray>{"POST /myzorq/user/appLock/status.zorq_x a=1%2B1",
                                            "POST /myzorq/user/appLock/status a=1%2B1"}));
    }

    // The suffixed path succeeds at once, so the bare path is never requested.
    void suffixFallbackStopsAtTheFirstSuccess() {
        m_server.setReply(QStringLiteral("/myzorq/chat/msgOper.zorq_x"), Reply::success());
        const APIParams params{{"oper", 9}};
        const auto outcome = runTask(api::suffixFallback([this, params](PathSuffix suffix) {
            return m_client->postJSON<EmptyData>(QStringLiteral("/chat/msgOper"), params, suffix);
        }));
        QVERIFY(outcome.value);
        QCOMPARE(sent(), QList<QByteArray>{"POST /myzorq/chat/msgOper.zorq_x oper=9"});
    }

    // Both attempts fail, and the error returned is the second one, from the bare path.
    void suffixFallbackThrowsTheLastError() {
        m_server.setReply(QStringLiteral("/myzorq/x.zorq_x"),
                          Reply::failure(QStringLiteral("first")));
        m_server.setReply(QStringLiteral("/myzorq/x"), Reply::failure(QStringLiteral("second")));
        const auto outcome = runTask(api::suffixFallback(suffixedPost(QStringLiteral("/x"), {})));
        QCOMPARE(outcome.errorAs<APIError>()->text(), QStringLiteral("second"));
        QCOMPARE(sent().size(), 2);
    }

    // An expired login in the first attempt has run the handler before the
    // second attempt; the handler may then run again.
    void expiredLoginRunsTheHandlerPerAttempt() {
        // The first attempt answers with code 1001, which makes the handler run once before the
        // bare path is asked.
        m_server.setReply(QStringLiteral("/myzorq/x.zorq_x"), Reply::envelope(false, 1001, {}));
        m_server.setReply(QStringLiteral("/myzorq/x"), Reply::success(42));
        // Stays -1 if the bare path's handler never runs.
        int runsSeenBySecond = -1;
        // The handler's answer is what the bare path returns: the outcome is notLoggedIn rather
        // than 42. Its code 1003 runs the auth-expired handler a second time.
        m_server.setHandler(QStringLiteral("/myzorq/x"), [&](const fakezorq::RecordedRequest&) {
            runsSeenBySecond = m_authExpiredRuns;
            return Reply::envelope(true, 1003, {});
        });
        const auto outcome = runTask(api::suffixFallback(suffixedPost(QStringLiteral("/x"), {})));
        QCOMPARE(runsSeenBySecond, 1);
        QCOMPARE(m_authExpiredRuns, 2);
        QCOMPARE(outcome.errorAs<APIError>()->kind(), APIError::Kind::notLoggedIn);
    }

    // The GET gets a 500, so the same parameters go out again as a form POST, which succeeds.
    // Parameters are sorted by key in both the query and the body, a space becomes %20, and the
    // POST carries the form content type.
    void queryThenFormSendsTheSameParameters() {
        // Replies are served in order, one per request: the first to the GET, the second to the
        // POST.
        m_server.setReplies(QStringLiteral("/myzorq/friend/list.zorq_x"),
                            {Reply::raw(500, "down"), Reply::success(QJsonArray{7})});
        const APIParams params{{"pageSize", 500}, {"key", "a b"}};
        const auto outcome = runTask(api::queryThenForm<AnyJSON>(
            QStringLiteral("/friend/list"), params, PathSuffix::zorq, *m_client));
        QCOMPARE(outcome.value, std::optional<AnyJSON>(QJsonArray{7}));
        QCOMPARE(sent(),
                 (QList<QByteArray>{"GET /myzorq/friend/list.zorq_x?key=a%20b&pageSize=500",
                                    "POST /myzorq/friend/list.zorq_x key=a%20b&pageSize=500"}));
        QCOMPARE(m_server.requests().at(1).header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    }

    // A successful GET ends the shape, so no POST follows.
    void queryThenFormSkipsThePostAfterSuccess() {
        m_server.setReply(QStringLiteral("/myzorq/friend/list"), Reply::success());
        const APIParams params{{"a", 1}};
        runTask(api::queryThenForm<EmptyData>(QStringLiteral("/friend/list"), params,
                                              PathSuffix::none, *m_client));
        QCOMPARE(sent(), QList<QByteArray>{"GET /myzorq/friend/list?a=1"});
    }

    // The POST comes first and is refused, then the GET gets a 502. The error returned is the
    // GET's, with the text HTTP 502.
    void formThenQueryThrowsTheGetsError() {
        m_server.setReplies(
            QStringLiteral("/myzorq/y"),
            {Reply::failure(QStringLiteral("post refused")), Reply::raw(502, "bad gateway")});
        const APIParams params{{"id", 3}};
        const auto outcome = runTask(
            api::formThenQuery<AnyJSON>(QStringLiteral("/y"), params, PathSuffix::none, *m_client));
        QCOMPARE(outcome.errorAs<APIError>()->text(), QStringLiteral("HTTP 502"));
        QCOMPARE(sent(), (QList<QByteArray>{"POST /myzorq/y id=3", "GET /myzorq/y?id=3"}));
    }

    // An HTML body with status 200 counts as a failure, so the GET is followed by a POST. The
    // POST's JSON with ok false is still returned as a dictionary.
    void dictionaryShapesFallBackOnABrokenBody() {
        m_server.setReplies(QStringLiteral("/myzorq/mp/detail.zorq_x"),
                            {Reply::raw(200, "<html>", "text/html"),
                             Reply::json(QJsonObject{{"ok", false}, {"msg", "x"}})});
        const APIParams params{{"id", 1}};
        const auto outcome = runTask(api::queryThenFormDictionary(
            QStringLiteral("/mp/detail"), params, PathSuffix::zorq, *m_client));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->value("msg").toString(), QStringLiteral("x"));
        QCOMPARE(sent(), (QList<QByteArray>{"GET /myzorq/mp/detail.zorq_x?id=1",
                                            "POST /myzorq/mp/detail.zorq_x id=1"}));

        m_server.clearRequests();
        // The one reply is served to both attempts, and neither body is JSON. The error is a
        // JSONReadError rather than an APIError.
        m_server.setReply(QStringLiteral("/myzorq/mp/menu"), Reply::raw(200, "nope", "text/plain"));
        const auto broken = runTask(api::formThenQueryDictionary(QStringLiteral("/mp/menu"), params,
                                                                 PathSuffix::none, *m_client));
        QVERIFY(broken.errorAs<JSONReadError>());
        QCOMPARE(sent(),
                 (QList<QByteArray>{"POST /myzorq/mp/menu id=1", "GET /myzorq/mp/menu?id=1"}));
    }

    // Operations run in list order until one succeeds. /a and /b fail with 404, /c succeeds and /d
    // is never sent; with no parameters, no query or body appears.
    void longerChainsAndVoidOperations() {
        m_server.setReply(QStringLiteral("/myzorq/a"), Reply::raw(404, {}));
        m_server.setReply(QStringLiteral("/myzorq/b"), Reply::raw(404, {}));
        m_server.setReply(QStringLiteral("/myzorq/c"), Reply::success());
        APIClient* client = m_client.get();
        const auto outcome = runTask(api::firstSuccess<void>({
            [client]() -> QCoro::Task<> {
                co_await client->postJSON<EmptyData>(QStringLiteral("/a"), {}, PathSuffix::none);
            },
            [client]() -> QCoro::Task<> {
                co_await client->get<EmptyData>(QStringLiteral("/b"), {}, PathSuffix::none);
            },
            [client]() -> QCoro::Task<> {
                co_await client->get<EmptyData>(QStringLiteral("/c"), {}, PathSuffix::none);
            },
            [client]() -> QCoro::Task<> {
                co_await client->get<EmptyData>(QStringLiteral("/d"), {}, PathSuffix::none);
            },
        }));
        QVERIFY(outcome.value);
        QCOMPARE(sent(), (QList<QByteArray>{"POST /myzorq/a", "GET /myzorq/b", "GET /myzorq/c"}));
    }

    // An object whose data field is an object yields that inner object. An object whose data is
    // anything else is returned whole. An array or null yields an empty object.
    void answerObject_data() {
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject inner{{"id", 1}};
        QTest::newRow("nested data") << QJsonValue(QJsonObject{{"data", inner}, {"x", 2}}) << inner;
        QTest::newRow("data not an object")
            << QJsonValue(QJsonObject{{"data", 5}}) << QJsonObject{{"data", 5}};
        QTest::newRow("array") << QJsonValue(QJsonArray{inner}) << QJsonObject();
        QTest::newRow("null") << QJsonValue() << QJsonObject();
    }

    void answerObject() {
        QFETCH(QJsonValue, payload);
        QFETCH(QJsonObject, expected);
        QCOMPARE(api::answerObject(payload), expected);
    }
};

QTEST_GUILESS_MAIN(TestAPIRequest)
#include "test_api_request.moc"
