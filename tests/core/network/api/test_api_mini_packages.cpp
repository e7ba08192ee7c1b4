// The mini-program package operations against the local test server.
#include "network/api/api_mini_packages.h"
#include "util/api_error.h"
#include "support/catalogue_fixture.h"
#include "support/task_runner.h"

#include <QTest>

using namespace kivo;
using kivo::test::runTask;

namespace {

// Paths under "/myzorq", with the ".zorq_x" suffix the fixture's answer and failure helpers
// expect.
const QString kList = QStringLiteral("/mini/list.zorq_x");
const QString kCheck = QStringLiteral("/mini/checkUpdate.zorq_x");
const QString kDownload = QStringLiteral("/mini/downloadPackage.zorq_x");

} // namespace

class TestAPIMiniPackages : public QObject {
    Q_OBJECT

private:
    // init resets the fixture before every test function and data row.
    kivo::test::CatalogueFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.reset(); }

    // Of the four list entries, the one with an empty appId and the plain number are dropped, and
    // "app_id" is read like "appId". Two packages remain.
    void listPostsFirst() {
        m_fixture.answerData(kList, "[{\"appId\":\"a1\",\"name\":\"计算器\"},{\"appId\":\"\"},"
                                    "{\"app_id\":\"a2\"},3]");
        const auto outcome = runTask(APIService::miniList());
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 2);
        QCOMPARE(outcome.value->at(0).appId, QStringLiteral("a1"));
        QCOMPARE(outcome.value->at(1).appId, QStringLiteral("a2"));
        const auto requests = m_fixture.server.requests();
        QCOMPARE(m_fixture.sent(), QList<QByteArray>{"POST /myzorq/mini/list.zorq_x"});
        // The empty form still says it is a form.
        QCOMPARE(requests.first().header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    }

    void listFallsBackToAGet() {
        // A 405 on the POST makes miniList repeat the request as a GET. That answer's list sits
        // under a "list" key, which is read as well.
        m_fixture.failFirst(kList, 405);
        m_fixture.answerData(kList, "{\"list\":[{\"appId\":\"a1\"}]}");
        const auto outcome = runTask(APIService::miniList());
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 1);
        QCOMPARE(m_fixture.sent(), (QList<QByteArray>{"POST /myzorq/mini/list.zorq_x",
                                                      "GET /myzorq/mini/list.zorq_x"}));

        m_fixture.reset();
        // When the GET fallback answers with ok false, its msg becomes the error text.
        m_fixture.failFirst(kList, 500);
        m_fixture.answer(kList, "{\"ok\":false,\"msg\":\"维护中\"}");
        const auto failed = runTask(APIService::miniList());
        QCOMPARE(kivo::test::apiErrorText(failed), QStringLiteral("维护中"));
    }

    // An object comes back unchanged. Anything else, null included, becomes an empty object
    // instead of an error.
    void checkUpdate_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("object unchanged")
            << QByteArray("{\"needUpdate\":1,\"versionCode\":3,\"data\":{\"x\":1}}")
            << QByteArray("{\"needUpdate\":1,\"versionCode\":3,\"data\":{\"x\":1}}");
        QTest::newRow("not an object") << QByteArray("[1]") << QByteArray("{}");
        QTest::newRow("null") << QByteArray("null") << QByteArray("{}");
    }

    void checkUpdate() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, result);
        m_fixture.answerData(kCheck, data);
        // appId "a 1" is percent-encoded as "a%201". localVersion is sent even when it is 0.
        const auto outcome = runTask(APIService::miniCheckUpdate(QStringLiteral("a 1"), 0));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, kivo::test::jsonObject(result));
        QCOMPARE(
            m_fixture.sent(),
            QList<QByteArray>{"POST /myzorq/mini/checkUpdate.zorq_x appId=a%201&localVersion=0"});
    }

    // A 502 on checkUpdate fails the call after one request; no fallback is attempted.
    void checkUpdateHasNoSecondTry() {
        m_fixture.failFirst(kCheck, 502);
        const auto outcome = runTask(APIService::miniCheckUpdate(QStringLiteral("a"), 2));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("HTTP 502"));
        QCOMPARE(m_fixture.sent().size(), 1);
    }

    void downloadQuery_data() {
        // versionCode enters the query only when it is positive. Zero, negative and absent values
        // all leave appId alone.
        QTest::addColumn<qint64>("versionCode"); // -2: none given
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("version")
            << qint64(7)
            << QByteArray("/myzorq/mini/downloadPackage.zorq_x?appId=a1&versionCode=7");
        QTest::newRow("version 0")
            << qint64(0) << QByteArray("/myzorq/mini/downloadPackage.zorq_x?appId=a1");
        QTest::newRow("negative") << qint64(-1)
                                  << QByteArray("/myzorq/mini/downloadPackage.zorq_x?appId=a1");
        QTest::newRow("none") << qint64(-2)
                              << QByteArray("/myzorq/mini/downloadPackage.zorq_x?appId=a1");
    }

    void downloadQuery() {
        QFETCH(qint64, versionCode);
        QFETCH(QByteArray, target);
        // The bytes begin with the zip signature. The explicit length keeps all 12 bytes.
        const QByteArray zip("PK\x03\x04zipbytes", 12);
        // The server's routes take the full path, so "/myzorq" is prefixed by hand here.
        m_fixture.server.setReply(QStringLiteral("/myzorq") + kDownload,
                                  fakezorq::Reply::raw(200, zip, "application/zip"));
        const auto outcome = runTask(APIService::miniDownloadPackage(
            QStringLiteral("a1"),
            versionCode == -2 ? std::nullopt : std::optional<qint64>(versionCode)));
        // The body comes back byte for byte as the package.
        QCOMPARE(outcome.value, zip);
        QCOMPARE(m_fixture.server.requests().first().target, target);
    }

    // A JSON refusal yields its msg. An empty body, a single byte or an HTML page yields a fixed
    // download-failure message.
    void downloadRefusals_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("refusal") << QByteArray("application/json")
                                 << QByteArray("{\"ok\":false,\"msg\":\"版本不存在\"}")
                                 << QStringLiteral("版本不存在");
        QTest::newRow("empty body") << QByteArray("application/octet-stream") << QByteArray()
                                    << QStringLiteral("安装包下载失败");
        QTest::newRow("one byte") << QByteArray("text/plain") << QByteArray("P")
                                  << QStringLiteral("安装包下载失败");
        QTest::newRow("text page") << QByteArray("text/html") << QByteArray("<html>busy</html>")
                                   << QStringLiteral("安装包下载失败");
    }

    // Every refusal is of kind server and comes from a single request, although the HTTP status is
    // 200.
    void downloadRefusals() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_fixture.server.setReply(QStringLiteral("/myzorq") + kDownload,
                                  fakezorq::Reply::raw(200, body, contentType));
        const auto outcome = runTask(APIService::miniDownloadPackage(QStringLiteral("a1"), 3));
        QCOMPARE(kivo::test::apiErrorKind(outcome), APIError::Kind::server);
        QCOMPARE(kivo::test::apiErrorText(outcome), error);
        QCOMPARE(m_fixture.sent().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAPIMiniPackages)
#include "test_api_mini_packages.moc"
