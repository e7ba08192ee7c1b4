// The writing assistant against the local test server.
#include "network/api/api_writing.h"
#include "util/api_error.h"
#include "support/catalogue_fixture.h"
#include "support/task_runner.h"

#include <QTest>

using namespace kivo;
using kivo::test::runTask;

namespace {

// The only path the assistant uses; every test serves or fails it.
const QString kPath = QStringLiteral("/assistant/moments-reply.zorq_x");

} // namespace

class TestAPIWriting : public QObject {
    Q_OBJECT

private:
    kivo::test::CatalogueFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.reset(); }

    // Only the images vary between rows. fixed and rest are the other body fields, which go in
    // name order around imageUrls.
    void request_data() {
        QTest::addColumn<QStringList>("imageUrls");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray fixed = "aiHistory=%5B%5D&";
        // The empty instruction is still sent as "instruction=", and the theme keeps its leading
        // space as %20.
        const QByteArray rest =
            "instruction=&myName=%E5%B0%8F%E6%98%8E&theme=%20%E4%B8%8A%E6%B5%B7";
        // An empty image list leaves the imageUrls field out entirely.
        QTest::newRow("no images, no field") << QStringList() << fixed + rest;
        // The URLs go as JSON array text, with each slash written as \/ (%5C/) and the quotes and
        // brackets percent-encoded.
        QTest::newRow("one image")
            << QStringList{"http://a/b.jpg"}
            << fixed + "imageUrls=%5B%22http:%5C/%5C/a%5C/b.jpg%22%5D&" + rest;
        // Of five URLs only the first three are sent.
        QTest::newRow("five images, first three")
            << QStringList{"1", "2", "3", "4", "5"}
            << fixed + "imageUrls=%5B%221%22,%222%22,%223%22%5D&" + rest;
    }

    void request() {
        QFETCH(QStringList, imageUrls);
        QFETCH(QByteArray, expected);
        m_fixture.answerData(kPath, "{\"text\":\"ok\"}");
        // The arguments map to instruction, theme, image URLs, myName and aiHistory, as the
        // expected body shows; the history "[]" is sent as %5B%5D.
        const auto outcome = runTask(
            APIService::assistantMomentsReply(QString(), QStringLiteral(" 上海"), imageUrls,
                                              QStringLiteral("小明"), QStringLiteral("[]")));
        QCOMPARE(outcome.value, QStringLiteral("ok"));
        QCOMPARE(m_fixture.sent(),
                 QList<QByteArray>{"POST /myzorq/assistant/moments-reply.zorq_x " + expected});
    }

    // The reply is searched for in "text", then "content" before "reply", then in "data", whether
    // "data" is an object, a string or a number; values are trimmed and an empty one is skipped.
    void reply_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reply"); // empty: fails with "AI 未返回内容"

        QTest::newRow("text trimmed") << QByteArray("{\"text\":\"  hello \\n\"}") << "hello";
        QTest::newRow("empty text skipped")
            << QByteArray("{\"text\":\"\",\"reply\":\"ok\"}") << "ok";
        QTest::newRow("content before reply")
            << QByteArray("{\"reply\":\"r\",\"content\":\"c\"}") << "c";
        QTest::newRow("inner object") << QByteArray("{\"data\":{\"content\":\"x\"}}") << "x";
        QTest::newRow("data text") << QByteArray("{\"data\":\" x \"}") << "x";
        QTest::newRow("data number") << QByteArray("{\"data\":42}") << "42";
        QTest::newRow("number text") << QByteArray("{\"text\":7}") << "7";
        // A body that is a bare string is not read, so the call fails.
        QTest::newRow("bare text") << QByteArray("\"x\"") << QString();
        // Blank after trimming counts as empty everywhere, so the call fails.
        QTest::newRow("blank everywhere")
            << QByteArray("{\"text\":\" \",\"data\":\"\"}") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
    }

    void reply() {
        QFETCH(QByteArray, data);
        QFETCH(QString, reply);
        m_fixture.answerData(kPath, data);
        const auto outcome = runTask(APIService::assistantMomentsReply(
            QStringLiteral("写一条"), QString(), {}, QString(), QStringLiteral("[]")));
        // An empty expected reply means the call must fail with a server-kind error carrying the
        // no-content message.
        if (reply.isEmpty()) {
            QCOMPARE(kivo::test::apiErrorKind(outcome), APIError::Kind::server);
            QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("AI 未返回内容"));
        } else {
            QCOMPARE(outcome.value, reply);
        }
    }

    // The 503 is reported as "HTTP 503" rather than the no-content message, and only one request
    // is made, so there is no retry.
    void failureIsTheRequestsOwn() {
        m_fixture.failFirst(kPath, 503);
        const auto outcome = runTask(APIService::assistantMomentsReply(
            QString(), QString(), {}, QString(), QStringLiteral("[]")));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("HTTP 503"));
        QCOMPARE(m_fixture.sent().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAPIWriting)
#include "test_api_writing.moc"
