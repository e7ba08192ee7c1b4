// The moments operations and the media upload against the local test server.
#include "network/api/api_moments.h"
#include "support/catalogue_fixture.h"
#include "support/log_capture.h"
#include "support/task_runner.h"
#include "util/api_error.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;
using kivo::test::Call;
using kivo::test::call;
using kivo::test::idRange;
using kivo::test::idRows;
using kivo::test::runTask;

namespace {

// Unlike the other moment paths, the upload path has no ".zorq_x" suffix.
const QString kUpload = QStringLiteral("/upload/file");

} // namespace

class TestAPIMoments : public QObject {
    Q_OBJECT

private:
    kivo::test::CatalogueFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.reset(); }

    // Each row gives a call, a path whose first answer fails (empty for none), the requests
    // expected in order, and a flag that is false only where the call gets no successful answer.
    // Form and query keys go out in alphabetical order.
    void requests_data() {
        kivo::test::CatalogueFixture::addRequestColumns();

        const auto feed = call([] { return APIService::momentsFeed(31, 20, std::nullopt); });
        QTest::newRow("feed")
            << feed << QString()
            << QList<QByteArray>{"GET /myzorq/moments/feed.zorq_x?lastId=31&pageSize=20"} << true;
        // After the GET fails, the feed is asked for again as a POST form with the same fields.
        QTest::newRow("feed, form after a failure")
            << feed << QStringLiteral("/moments/feed.zorq_x")
            << QList<QByteArray>{"GET /myzorq/moments/feed.zorq_x?lastId=31&pageSize=20",
                                 "POST /myzorq/moments/feed.zorq_x lastId=31&pageSize=20"}
            << true;
        // A lastId of 0 is left out of the query.
        QTest::newRow("feed, lastId 0")
            << call([] { return APIService::momentsFeed(0, 20, std::nullopt); }) << QString()
            << QList<QByteArray>{"GET /myzorq/moments/feed.zorq_x?pageSize=20"} << true;
        // The first argument is sent as uid. The second and fourth are absent and add nothing.
        const auto userFeed =
            call([] { return APIService::momentsUserFeed(6, std::nullopt, 4, std::nullopt); });
        QTest::newRow("user feed sends uid")
            << userFeed << QString()
            << QList<QByteArray>{"GET /myzorq/moments/userFeed.zorq_x?pageSize=4&uid=6"} << true;
        QTest::newRow("user feed, form after a failure")
            << userFeed << QStringLiteral("/moments/userFeed.zorq_x")
            << QList<QByteArray>{"GET /myzorq/moments/userFeed.zorq_x?pageSize=4&uid=6",
                                 "POST /myzorq/moments/userFeed.zorq_x pageSize=4&uid=6"}
            << true;
        QTest::newRow("like") << call([] { return APIService::momentsLike(9); }) << QString()
                              << QList<QByteArray>{"POST /myzorq/moments/like.zorq_x momentId=9"}
                              << true;
        // A like that fails is not retried, and the call fails.
        QTest::newRow("like, no second try")
            << call([] { return APIService::momentsLike(9); })
            << QStringLiteral("/moments/like.zorq_x")
            << QList<QByteArray>{"POST /myzorq/moments/like.zorq_x momentId=9"} << false;
        // The text is percent-encoded UTF-8 with the space as "%20". Empty images and absent reply
        // fields are left out.
        QTest::newRow("comment, plain")
            << call([] {
                   return APIService::momentsComment(9, "好 看", {}, std::nullopt, std::nullopt);
               })
            << QString()
            << QList<QByteArray>{"POST /myzorq/moments/commentAdd.zorq_x "
                                 "momentId=9&text=%E5%A5%BD%20%E7%9C%8B"}
            << true;
        // The images go out as a JSON array text with "/" escaped as "\/", percent-encoded.
        // replyUid 0 is sent, unlike feed's lastId 0.
        QTest::newRow("comment, images and reply")
            << call([] {
                   return APIService::momentsComment(9, "a", {"a/b.jpg", "c.jpg"}, 0,
                                                     QStringLiteral("小红"));
               })
            << QString()
            << QList<QByteArray>{"POST /myzorq/moments/commentAdd.zorq_x "
                                 "images=%5B%22a%5C/"
                                 "b.jpg%22,%22c.jpg%22%5D&momentId=9&replyNick=%E5%B0%8F%E7%BA%A2"
                                 "&replyUid=0&text=a"}
            << true;
        // An empty reply nick is dropped, while an empty text is still sent as "text=".
        QTest::newRow("comment, empty reply nick")
            << call([] { return APIService::momentsComment(9, "", {}, 3, QString()); }) << QString()
            << QList<
                   QByteArray>{"POST /myzorq/moments/commentAdd.zorq_x momentId=9&replyUid=3&text="}
            << true;
        // The one id goes out under both "id" and "momentId".
        QTest::newRow("delete sends the id twice")
            << call([] { return APIService::momentsDelete(12); }) << QString()
            << QList<QByteArray>{"POST /myzorq/moments/del.zorq_x id=12&momentId=12"} << true;
        // A location of only spaces is dropped. images is sent as "[]" even with no images.
        QTest::newRow("publish, text alone")
            << call([] {
                   APIService::MomentPublishFields fields;
                   fields.text = QStringLiteral("好 看");
                   fields.location = QStringLiteral("   ");
                   return APIService::momentsPublish(fields);
               })
            << QString()
            << QList<QByteArray>{"POST /myzorq/moments/publish.zorq_x "
                                 "images=%5B%5D&text=%E5%A5%BD%20%E7%9C%8B"}
            << true;
        // The uid lists are sorted ascending and comma-joined: 30,4,12 becomes 4,12,30 and 9,3
        // becomes 3,9. The location is trimmed to its two characters.
        QTest::newRow("publish, every field")
            << call([] {
                   APIService::MomentPublishFields fields;
                   fields.text = QStringLiteral("a");
                   fields.images = {QStringLiteral("/u/1.jpg"), QStringLiteral("s/2.gif")};
                   fields.location = QStringLiteral(" 西湖 ");
                   fields.atUids = {30, 4, 12};
                   fields.visType = 2;
                   fields.visUids = {9, 3};
                   return APIService::momentsPublish(fields);
               })
            << QString()
            << QList<QByteArray>{"POST /myzorq/moments/publish.zorq_x "
                                 "atUids=4,12,30&images=%5B%22%5C/u%5C/1.jpg%22,%22s%5C/"
                                 "2.gif%22%5D&location=%E8%A5%BF%E6%B9%96&text=a&visType=2"
                                 "&visUids=3,9"}
            << true;
        // With visType 1 the visUids are not sent, even though one is set.
        QTest::newRow("publish, only me sends no friends")
            << call([] {
                   APIService::MomentPublishFields fields;
                   fields.text = QStringLiteral("x");
                   fields.visType = 1;
                   fields.visUids = {5};
                   return APIService::momentsPublish(fields);
               })
            << QString()
            << QList<QByteArray>{"POST /myzorq/moments/publish.zorq_x "
                                 "images=%5B%5D&text=x&visType=1"}
            << true;
        // visType 3 with no uids sends visType alone, and the unset text still goes out empty.
        QTest::newRow("publish, a friends rule without friends")
            << call([] {
                   APIService::MomentPublishFields fields;
                   fields.visType = 3;
                   return APIService::momentsPublish(fields);
               })
            << QString()
            << QList<QByteArray>{"POST /myzorq/moments/publish.zorq_x "
                                 "images=%5B%5D&text=&visType=3"}
            << true;
        // The cover text goes out under both "cover" and "coverUrl".
        QTest::newRow("cover sends the text twice")
            << call([] { return APIService::momentsSetCover("/c/1.jpg"); }) << QString()
            << QList<QByteArray>{"POST /myzorq/moments/setCover.zorq_x "
                                 "cover=/c/1.jpg&coverUrl=/c/1.jpg"}
            << true;
    }

    void requests() { m_fixture.checkRequests(); }

    // Each row gives the feed data, how many items are parsed, the hasMore result, the cover
    // found, and the single "[moments]" log line expected.
    void feedPages_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<QString>("cover"); // empty: none
        QTest::addColumn<QString>("log");

        // A full page of 20 rows for a page size of 20 reports hasMore true without any hasMore
        // field.
        QTest::newRow("full page") << idRows(idRange(20)) << 20 << true << QString()
                                   << "[moments] rawRows=20 parsed=20 lastId=nil hasMore=true";
        // Of 20 raw rows only 19 are parsed, as the log shows, and hasMore comes out false.
        QTest::newRow("repeat") << idRows(idRange(20, 7)) << 19 << false << QString()
                                << "[moments] rawRows=20 parsed=19 lastId=nil hasMore=false";
        // Cover keys are tried in turn. The blank "coverUrl" and the empty "cover_url" are
        // skipped, so "momentCoverUrl" supplies the cover. The explicit hasMore true holds with
        // only two rows.
        QTest::newRow("cover from the last key")
            << "{\"list\":" + idRows(idRange(2)) +
                   ",\"coverUrl\":\"  \",\"cover_url\":\"\","
                   "\"momentCoverUrl\":\"/cover.jpg\",\"hasMore\":true}"
            << 2 << true << "/cover.jpg"
            << "[moments] rawRows=2 parsed=2 lastId=nil hasMore=true";
        // Rows may also sit under "moments". A hasMore of 0 reads as false, and an address in the
        // first cover key is taken as it is.
        QTest::newRow("cover first key") << "{\"moments\":" + idRows(idRange(1)) +
                                                ",\"coverUrl\":\"http://x/c.png\",\"hasMore\":0}"
                                         << 1 << false << "http://x/c.png"
                                         << "[moments] rawRows=1 parsed=1 lastId=nil hasMore=false";
        // A bare string is read as an empty page, not an error.
        QTest::newRow("odd answer") << QByteArray("\"x\"") << 0 << false << QString()
                                    << "[moments] rawRows=0 parsed=0 lastId=nil hasMore=false";
    }

    void feedPages() {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        QFETCH(QString, cover);
        QFETCH(QString, log);
        m_fixture.answerData(QStringLiteral("/moments/feed.zorq_x"), data);
        kivo::test::LogCapture capture;
        // With no lastId given, the log line shows "lastId=nil".
        const auto outcome = runTask(APIService::momentsFeed(std::nullopt, 20, std::nullopt));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->items.size(), count);
        QCOMPARE(outcome.value->hasMore, hasMore);
        QCOMPARE(outcome.value->coverUrl.value_or(QString()), cover);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("[moments]")), QStringList{log});
    }

    // The lastId passed in, 55, is what the log reports, while three rows for a page size of 4
    // give hasMore false.
    void userFeedLogsItsLastId() {
        m_fixture.answerData(QStringLiteral("/moments/userFeed.zorq_x"), idRows(idRange(3)));
        kivo::test::LogCapture capture;
        const auto outcome = runTask(APIService::momentsUserFeed(1, 55, 4, std::nullopt));
        QVERIFY(outcome.value);
        QCOMPARE(
            capture.linesStartingWith(QStringLiteral("[moments]")),
            QStringList{QStringLiteral("[moments] rawRows=3 parsed=3 lastId=55 hasMore=false")});
    }

    // The post may be the data itself, sit under "data" with "momentId" as its id, or sit under
    // "moment". An id of 0 and null both count as no post.
    void detail_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("id"); // 0: fails with "动态不存在"
        QTest::newRow("data object") << QByteArray("{\"id\":5,\"content\":\"x\"}") << qint64(5);
        QTest::newRow("nested data") << QByteArray("{\"data\":{\"momentId\":6}}") << qint64(6);
        QTest::newRow("under moment") << QByteArray("{\"moment\":{\"id\":7}}") << qint64(7);
        QTest::newRow("id 0, no moment") << QByteArray("{\"id\":0}") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
    }

    void detail() {
        QFETCH(QByteArray, data);
        QFETCH(qint64, id);
        m_fixture.answerData(QStringLiteral("/moments/detail.zorq_x"), data);
        const auto outcome = runTask(APIService::momentsDetail(5, std::nullopt));
        // A row id of 0 means the fixed not-found message is expected instead of a post.
        if (id) {
            QVERIFY(outcome.value);
            QCOMPARE(outcome.value->id, id);
        } else {
            QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("动态不存在"));
        }
        // An answer without a post is no failed request: no second try.
        QCOMPARE(m_fixture.sent(),
                 QList<QByteArray>{"GET /myzorq/moments/detail.zorq_x?momentId=5"});
    }

    // When the GET fails, the detail is asked for again as a POST form with the same momentId.
    void detailFallsBackToTheForm() {
        m_fixture.failFirst(QStringLiteral("/moments/detail.zorq_x"));
        m_fixture.answerData(QStringLiteral("/moments/detail.zorq_x"), "{\"id\":5}");
        const auto outcome = runTask(APIService::momentsDetail(5, std::nullopt));
        QVERIFY(outcome.value);
        QCOMPARE(m_fixture.sent(),
                 (QList<QByteArray>{"GET /myzorq/moments/detail.zorq_x?momentId=5",
                                    "POST /myzorq/moments/detail.zorq_x momentId=5"}));
    }

    // A refusal from commentAdd surfaces its server message as the error text.
    void commentRefusalCarriesTheServerMessage() {
        m_fixture.answer(QStringLiteral("/moments/commentAdd.zorq_x"),
                         "{\"ok\":false,\"msg\":\"评论失败\"}");
        const auto outcome =
            runTask(APIService::momentsComment(1, QStringLiteral("x"), {}, {}, {}));
        QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("评论失败"));
    }

    // The address may be the data text itself or nested under data.data.path. An empty url is
    // skipped in favour of path. An answer with neither fails with a fixed message.
    void uploadAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("url"); // empty: fails
        QTest::newRow("bare text")
            << QByteArray("{\"ok\":true,\"data\":\"/m/1.jpg\"}") << "/m/1.jpg";
        QTest::newRow("data path")
            << QByteArray("{\"ok\":true,\"data\":{\"data\":{\"path\":\"/m/2.jpg\"}}}")
            << "/m/2.jpg";
        QTest::newRow("url before path")
            << QByteArray("{\"ok\":true,\"data\":{\"url\":\"\",\"path\":\"/m/3.jpg\"}}")
            << "/m/3.jpg";
        QTest::newRow("empty data object")
            << QByteArray("{\"ok\":true,\"data\":{\"data\":{}}}") << QString();
        QTest::newRow("no data") << QByteArray("{\"ok\":true}") << QString();
    }

    void uploadAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, url);
        m_fixture.answer(kUpload, answer);
        const auto outcome =
            runTask(APIService::uploadMomentMedia(QByteArray("img"), QStringLiteral("a.jpg")));
        if (url.isEmpty()) {
            QCOMPARE(kivo::test::apiErrorText(outcome), QStringLiteral("上传失败：未返回文件地址"));
        } else {
            QCOMPARE(outcome.value, url);
        }
    }

    // The MIME type follows the extension regardless of case, so "MOV" maps to video/quicktime.
    // Unknown or missing extensions get application/octet-stream.
    void uploadBody_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("mime");
        QTest::newRow("capital MOV") << "clip.MOV" << QByteArray("video/quicktime");
        QTest::newRow("jpeg") << "a.jpeg" << QByteArray("image/jpeg");
        QTest::newRow("unknown") << "notes.xyz" << QByteArray("application/octet-stream");
        QTest::newRow("no extension") << "README" << QByteArray("application/octet-stream");
    }

    // The body on the wire, byte for byte, with the file streamed from disk.
    void uploadBody() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, mime);
        QTemporaryDir dir;
        QByteArray content;
        // Because 7 and 256 share no factor, the pattern runs through every byte value, CR, LF and
        // "-" included. A body that altered or split on such bytes would not match.
        for (int i = 0; i < 70000; ++i)
            content.append(static_cast<char>(i * 7 % 256));
        QFile file(dir.filePath(QStringLiteral("media.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        m_fixture.answerData(kUpload, "{\"url\":\"/m/v.mov\"}");

        const auto outcome = runTask(
            APIService::uploadMomentMedia(UploadSource::fromFile(file.fileName()), fileName));
        QCOMPARE(outcome.value, QStringLiteral("/m/v.mov"));

        const auto requests = m_fixture.server.requests();
        QCOMPARE(requests.size(), 1);
        const auto& request = requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/myzorq/upload/file"));
        const QByteArray type = request.header("Content-Type");
        // The boundary is "Boundary-" followed by an uppercase UUID. It is read from the header so
        // the expected body can be built with it.
        static const QRegularExpression pattern(
            QStringLiteral("^multipart/form-data; boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-"
                           "[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
        const auto match = pattern.match(QString::fromLatin1(type));
        QVERIFY2(match.hasMatch(), type.constData());
        const QByteArray boundary = match.captured(1).toLatin1();
        // One part named uploadFile with the caller's file name and MIME type, then the raw
        // content, then the closing boundary.
        const QByteArray expected = "--" + boundary +
                                    "\r\nContent-Disposition: form-data; name=\"uploadFile\"; "
                                    "filename=\"" +
                                    fileName.toUtf8() + "\"\r\nContent-Type: " + mime + "\r\n\r\n" +
                                    content + "\r\n--" + boundary + "--\r\n";
        // The sizes are compared first so a mismatch reports two numbers. QVERIFY on equality then
        // avoids printing 70000 bytes.
        QCOMPARE(request.body.size(), expected.size());
        QVERIFY(request.body == expected);
    }

    // A file that cannot be read fails the call before any request is sent.
    void uploadOfAMissingFileFails() {
        const auto outcome = runTask(APIService::uploadMomentMedia(
            UploadSource::fromFile(QStringLiteral("/nonexistent/kivo/x.mp4")),
            QStringLiteral("x.mp4")));
        QVERIFY(outcome.errorAs<APIError>());
        QVERIFY(m_fixture.sent().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAPIMoments)
#include "test_api_moments.moc"
