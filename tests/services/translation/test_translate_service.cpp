/*
 * Exercises the translation service against a local fake server. The service first fetches a token
 * with a GET to the token route using client credentials, then sends each text as a JSON POST to
 * the translate route carrying that token. Each test builds a fresh service whose clock reads
 * m_now, so token expiry is driven by moving that field instead of waiting. Before every test,
 * routes, recorded requests and stored settings are cleared. FakeTranslate installs default token
 * and translate answers, which tests override per route or per numbered call.
 */
#include "services/translation/translate_service.h"
#include "settings/translate_credentials.h"
#include "settings/user_defaults.h"
#include "support/api_fixture.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <fakezorq/fake_translate.h>
#include <fakezorq/fake_zorq.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kivo;
using fakezorq::FakeTranslate;
using fakezorq::Reply;

namespace {

const QString kTokenPath = QString::fromLatin1(FakeTranslate::kTokenPath);
const QString kTranslatePath = QString::fromLatin1(FakeTranslate::kTranslatePath);

// Builds one trans_result item with a fixed src and the given dst.
QJsonObject entry(const QString& dst) {
    return QJsonObject{{QStringLiteral("src"), QStringLiteral("x")}, {QStringLiteral("dst"), dst}};
}

} // namespace

class TestTranslateService : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    fakezorq::FakeZorq m_server;
    // Fixed start time served to every service as its clock; tests advance it to age the token.
    QDateTime m_now = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);

    // The clock lambda reads m_now through this, so later changes to m_now are seen by a service
    // that already exists.
    std::unique_ptr<TranslateService> makeService() {
        return std::make_unique<TranslateService>(m_server.baseUrl(), [this] { return m_now; });
    }

    // Asks for auto-detected source into zh and runs the task to completion.
    test::TaskOutcome<QString> translate(TranslateService& service, const QString& text) {
        return test::runTask(service.translate(text, QStringLiteral("auto"), QStringLiteral("zh")));
    }

    // The "q" of every translation request so far.
    QStringList sentTexts() const {
        // Reads each body as JSON; a body without a string q contributes an empty string.
        QStringList texts;
        for (const auto& request : m_server.requests(kTranslatePath))
            texts.append(QJsonDocument::fromJson(request.body)
                             .object()
                             .value(QStringLiteral("q"))
                             .toString());
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }

    // m_server lives for the whole suite, so its routes and recorded requests must be cleared per
    // test. So must the stored defaults that hold the credentials and the endpoint.
    void init() {
        m_env.resetDefaults();
        m_server.clearRoutes();
        m_server.clearRequests();
    }

    void translatesThroughATokenAndSendsTheDocumentedRequests() {
        FakeTranslate fake(m_server);
        auto service = makeService();
        const auto outcome = translate(*service, QStringLiteral("hello"));
        // The fake answers with the text prefixed by 译:, so this shows both the token step and the
        // translate step ran.
        QCOMPARE(outcome.value.value_or(QString()), QStringLiteral("译:hello"));

        const auto tokenRequests = m_server.requests(kTokenPath);
        QCOMPARE(tokenRequests.size(), 1);
        QCOMPARE(tokenRequests.first().method, QByteArray("GET"));
        // Without stored credentials, the built-in client id and secret go in the token query, in
        // this order.
        QCOMPARE(tokenRequests.first().query,
                 QByteArray("grant_type=client_credentials&client_id=") +
                     TranslateCredentials::kBuiltInClientId +
                     "&client_secret=" + TranslateCredentials::kBuiltInClientSecret);

        const auto sent = m_server.requests(kTranslatePath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        // The first token the fake issues is token-1, and it travels in the query, not a header.
        QCOMPARE(sent.first().query, QByteArray("access_token=token-1"));
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(sent.first().body).object(),
                 (QJsonObject{{QStringLiteral("q"), QStringLiteral("hello")},
                              {QStringLiteral("from"), QStringLiteral("auto")},
                              {QStringLiteral("to"), QStringLiteral("zh")}}));
    }

    // Stored id and secret are used instead and percent-encoded in the query: the space becomes
    // %20, + becomes %2B and & becomes %26. The server therefore decodes the secret unchanged.
    void storedCredentialsReplaceTheBuiltInOnes() {
        UserDefaults::setValue(QString::fromLatin1(TranslateCredentials::kClientIdKey),
                               QStringLiteral("my id"));
        UserDefaults::setValue(QString::fromLatin1(TranslateCredentials::kClientSecretKey),
                               QStringLiteral("s+cr&t"));
        FakeTranslate fake(m_server);
        auto service = makeService();
        QVERIFY(translate(*service, QStringLiteral("hi")).value);
        const auto request = m_server.requests(kTokenPath).first();
        QCOMPARE(request.query, QByteArray("grant_type=client_credentials&client_id=my%20id"
                                           "&client_secret=s%2Bcr%26t"));
        QCOMPARE(request.param(QStringLiteral("client_secret")), QStringLiteral("s+cr&t"));
    }

    // The service's address is a setting like its credentials, with the
    // built-in address as its default.
    void theAddressSettingNamesTheService() {
        // With no stored endpoint, the setting reads back as the built-in address.
        QCOMPARE(TranslateCredentials::endpoint(), TranslateService::kDefaultEndpoint);
        QCOMPARE(TranslateService::kDefaultEndpoint, QStringLiteral("https://translate.kivo.chat"));
        UserDefaults::setValue(QString::fromLatin1(TranslateCredentials::kEndpointKey),
                               m_server.baseUrl().toString());
        FakeTranslate fake(m_server);
        // Passing no address makes the service take it from the setting, here the fake server's
        // URL.
        TranslateService service(std::nullopt, [this] { return m_now; });
        QCOMPARE(translate(service, QStringLiteral("hello")).value.value_or(QString()),
                 QStringLiteral("译:hello"));
        QCOMPARE(m_server.requests(kTokenPath).size(), 1);
        // The address it names must still be https or a loopback server.
        UserDefaults::setValue(QString::fromLatin1(TranslateCredentials::kEndpointKey),
                               QStringLiteral("http://example.com"));
        // A service built after the setting changes picks up the new address, and fails the scheme
        // check before any request is sent.
        TranslateService elsewhere(std::nullopt, [this] { return m_now; });
        QCOMPARE(test::apiErrorKind(translate(elsewhere, QStringLiteral("x"))),
                 std::optional(APIError::Kind::invalidURL));
    }

    // Text made only of whitespace comes back as given, with neither a token nor a translate
    // request.
    void blankTextComesBackUnchangedWithoutARequest() {
        FakeTranslate fake(m_server);
        auto service = makeService();
        const QString blank = QStringLiteral(" \n\t  \r\n");
        QCOMPARE(translate(*service, blank).value.value_or(QStringLiteral("?")), blank);
        QCOMPARE(m_server.requests().size(), 0);
    }

    // A year on, the token would be stale, yet the cached answer for the same text needs no token,
    // so nothing is sent at all.
    void aRepeatedCallIsAnsweredFromTheCacheEvenWithAStaleToken() {
        FakeTranslate fake(m_server);
        auto service = makeService();
        QVERIFY(translate(*service, QStringLiteral("hello")).value);
        m_now = m_now.addYears(1);
        m_server.clearRequests();
        QCOMPARE(translate(*service, QStringLiteral("hello")).value.value_or(QString()),
                 QStringLiteral("译:hello"));
        QCOMPARE(m_server.requests().size(), 0);
    }

    // The cache key keeps surrounding whitespace, so "  hello\n" misses the cache. The text
    // actually sent is trimmed, though, and the first call's token is reused.
    void surroundingSpacesMakeAnotherKeyButTheSameRequestText() {
        FakeTranslate fake(m_server);
        auto service = makeService();
        QVERIFY(translate(*service, QStringLiteral("hello")).value);
        QCOMPARE(translate(*service, QStringLiteral("  hello\n")).value.value_or(QString()),
                 QStringLiteral("译:hello"));
        QCOMPARE(sentTexts(), (QStringList{QStringLiteral("hello"), QStringLiteral("hello")}));
        QCOMPARE(fake.tokensIssued(), 1);
    }

    // Each row gives the expires_in the fake returns, and the last second after the first call at
    // which the first token is still used. A value of -1 means the token is stale from the start.
    void theTokenLivesUntilAMinuteBeforeItExpires_data() {
        QTest::addColumn<std::optional<qint64>>("expiresIn");
        QTest::addColumn<qint64>("stillValidAfter");
        // 30 days is 2,592,000 s. With a 60 s margin, the token is used through 2,592,000 - 61 s
        // and replaced at 2,592,000 - 60 s.
        QTest::newRow("30 days") << std::optional<qint64>(2'592'000) << qint64(2'592'000 - 61);
        // A missing expires_in is treated as 30 days.
        QTest::newRow("missing") << std::optional<qint64>() << qint64(2'592'000 - 61);
        // 30 s already lies inside the 60 s margin, so the very next call fetches a new token.
        QTest::newRow("30 s, stale at once") << std::optional<qint64>(30) << qint64(-1);
    }

    void theTokenLivesUntilAMinuteBeforeItExpires() {
        QFETCH(std::optional<qint64>, expiresIn);
        QFETCH(qint64, stillValidAfter);
        FakeTranslate fake(m_server);
        fake.setExpiresIn(expiresIn);
        auto service = makeService();
        const QDateTime start = m_now;
        QVERIFY(translate(*service, QStringLiteral("one")).value);
        QCOMPARE(fake.tokensIssued(), 1);

        if (stillValidAfter >= 0) {
            m_now = start.addSecs(stillValidAfter);
            QVERIFY(translate(*service, QStringLiteral("two")).value);
            QCOMPARE(fake.tokensIssued(), 1);
            // One second later the margin is reached, so the third call must fetch token-2.
            m_now = start.addSecs(stillValidAfter + 1);
        }
        QVERIFY(translate(*service, QStringLiteral("three")).value);
        QCOMPARE(fake.tokensIssued(), 2);
        QCOMPARE(m_server.requests(kTranslatePath).last().query,
                 QByteArray("access_token=token-2"));
    }

    // A nested result.trans_result wins, and a top-level trans_result is used when result lacks
    // one. The first entry's dst is taken without trimming, and an empty error_msg is not a
    // failure.
    void answersAreReadByTheirRules_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("expected"); // the translation, or "error: " + its text

        const QJsonObject two{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("trans_result"), QJsonArray{entry("甲"), entry("乙")}}}}};
        QTest::newRow("first of two") << Reply::json(two) << QStringLiteral("甲");
        QJsonObject emptyError = two;
        emptyError.insert(QStringLiteral("error_msg"), QString());
        QTest::newRow("empty error_msg") << Reply::json(emptyError) << QStringLiteral("甲");
        QTest::newRow("top-level trans_result")
            << Reply::json(QJsonObject{{QStringLiteral("trans_result"), QJsonArray{entry(" 丙 ")}}})
            << QStringLiteral(" 丙 ");
        QTest::newRow("result without it, top level with it")
            << Reply::json(QJsonObject{{QStringLiteral("result"), QJsonObject{}},
                                       {QStringLiteral("trans_result"), QJsonArray{entry("丁")}}})
            << QStringLiteral("丁");
        // A non-empty error_msg becomes the error text even though the status is 200.
        QTest::newRow("error_msg")
            << Reply::json(QJsonObject{{QStringLiteral("error_code"), 54003},
                                       {QStringLiteral("error_msg"), QStringLiteral("limit")}})
            << QStringLiteral("error: limit");
        // A non-success status fails with the generic request text, even though the body is valid.
        QTest::newRow("status 500")
            << Reply::json(two, 500) << QStringLiteral("error: 翻译请求失败");
        // Valid JSON that is not an object fails as unparsable.
        QTest::newRow("array") << Reply::json(QJsonArray{1, 2})
                               << QStringLiteral("error: 翻译结果解析失败");
        // A dst that is not a string, like an empty list, yields the no-translation error.
        QTest::newRow("no dst")
            << Reply::json(QJsonObject{
                   {QStringLiteral("result"),
                    QJsonObject{{QStringLiteral("trans_result"),
                                 QJsonArray{QJsonObject{{QStringLiteral("dst"), 7}}}}}}})
            << QStringLiteral("error: 无翻译结果");
        QTest::newRow("empty list")
            << Reply::json(QJsonObject{{QStringLiteral("trans_result"), QJsonArray{}}})
            << QStringLiteral("error: 无翻译结果");
    }

    void answersAreReadByTheirRules() {
        QFETCH(Reply, reply);
        QFETCH(QString, expected);
        FakeTranslate fake(m_server);
        m_server.setReply(kTranslatePath, reply);
        auto service = makeService();
        const auto outcome = translate(*service, QStringLiteral("x"));
        if (expected.startsWith(u"error: ")) {
            QVERIFY(!outcome.value);
            // mid(7) drops the seven characters of "error: ".
            QCOMPARE(test::apiErrorText(outcome), expected.mid(7));
        } else {
            QCOMPARE(outcome.value.value_or(QStringLiteral("<none>")), expected);
        }
    }

    // Only the first translate call gets 503. The failure is not cached, so the retry sends a
    // second request and succeeds.
    void failuresAreNotCached() {
        FakeTranslate fake(m_server);
        m_server.replyNth(kTranslatePath, 1, Reply::raw(503, "busy"));
        auto service = makeService();
        QVERIFY(!translate(*service, QStringLiteral("x")).value);
        QCOMPARE(translate(*service, QStringLiteral("x")).value.value_or(QString()),
                 QStringLiteral("译:x"));
        QCOMPARE(m_server.requests(kTranslatePath).size(), 2);
    }

    // A non-JSON body with status 200 surfaces the JSON reader's own error type, not an API error.
    void aTranslationAnswerThatIsNotJSONFailsWithTheParsersError() {
        FakeTranslate fake(m_server);
        m_server.setReply(kTranslatePath, Reply::raw(200, "<html>oops</html>", "text/html"));
        auto service = makeService();
        const auto outcome = translate(*service, QStringLiteral("x"));
        QVERIFY(outcome.errorAs<JSONReadError>());
    }

    // A 401 token answer fails with the token text, and no translate request follows. No token is
    // kept, so the next call asks again, and a non-JSON token body then gives a JSON read error.
    void aRefusedTokenFailsAndKeepsNothing() {
        m_server.setReply(kTokenPath, Reply::json(QJsonObject{{QStringLiteral("error"),
                                                               QStringLiteral("invalid_client")}},
                                                  401));
        auto service = makeService();
        const auto outcome = translate(*service, QStringLiteral("x"));
        QCOMPARE(test::apiErrorText(outcome), QStringLiteral("获取翻译 Token 失败"));
        QCOMPARE(m_server.requests(kTranslatePath).size(), 0);

        m_server.setReply(kTokenPath, Reply::raw(200, "not json"));
        QVERIFY(translate(*service, QStringLiteral("x")).errorAs<JSONReadError>());
    }

    void aTransportFailureIsPassedOn() {
        // Resetting the first token connection comes back as a network error.
        m_server.resetNth(kTokenPath, 1);
        auto service = makeService();
        const auto outcome = translate(*service, QStringLiteral("x"));
        QCOMPARE(test::apiErrorKind(outcome), std::optional(APIError::Kind::network));
    }

    // Each row is an endpoint the service must refuse before sending: plain http to a non-loopback
    // host, a non-http scheme even on loopback, and https with no host.
    void onlyHTTPSOrALoopbackTestServerIsUsed_data() {
        QTest::addColumn<QUrl>("endpoint");
        QTest::newRow("plain http elsewhere") << QUrl(QStringLiteral("http://example.com"));
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1"));
        QTest::newRow("no host") << QUrl(QStringLiteral("https:///x"));
    }

    void onlyHTTPSOrALoopbackTestServerIsUsed() {
        QFETCH(QUrl, endpoint);
        // The address is passed directly here, so the scheme check covers explicit addresses as
        // well as the setting.
        TranslateService service(endpoint);
        const auto outcome = translate(service, QStringLiteral("x"));
        QCOMPARE(test::apiErrorKind(outcome), std::optional(APIError::Kind::invalidURL));
    }
};

QTEST_GUILESS_MAIN(TestTranslateService)
#include "test_translate_service.moc"
