// The channel operations against the local test server.
#include "network/api/api_channels.h"
#include "network/api_client.h"
#include "support/catalogue_fixture.h"
#include "support/log_capture.h"
#include "support/task_runner.h"
#include "util/api_error.h"

#include <QTest>

using namespace kivo;
using kivo::test::Call;
using kivo::test::call;
using kivo::test::runTask;

namespace {

// Rows {"id": n, "videoUrl": "/v.mp4"} for the ids given.
QByteArray videoRows(const QList<int>& ids) {
    // Every row carries a video, so feed pages count each distinct id.
    return kivo::test::idRows(ids, R"(,"videoUrl":"/v.mp4")");
}

} // namespace

class TestAPIChannels : public QObject {
    Q_OBJECT

private:
    // Each request row gives a call, a path made to fail on its first request, the expected
    // requests in order, and a flag that is false only where the single failed request gets no
    // second try.
    kivo::test::CatalogueFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.reset(); }

    // Each call is made once and reused by its plain row and its failure row, so both rows run the
    // same arguments.
    void requests_data() {
        kivo::test::CatalogueFixture::addRequestColumns();

        const auto feed = call([] { return APIService::channelsFeed(88, 20, 3); });
        // Reads go out as a GET with the parameters in the query, keys sorted by name.
        QTest::newRow("feed") << feed << QString()
                              << QList<QByteArray>{"GET /myzorq/channels/feed.zorq_x"
                                                   "?feedType=3&lastId=88&pageSize=20"}
                              << true;
        // When the GET fails, the same parameters are sent again as a POST form to the same path.
        QTest::newRow("feed, form after a failure")
            << feed << QStringLiteral("/channels/feed.zorq_x")
            << QList<
                   QByteArray>{"GET /myzorq/channels/feed.zorq_x?feedType=3&lastId=88&pageSize=20",
                               "POST /myzorq/channels/feed.zorq_x feedType=3&lastId=88&pageSize=20"}
            << true;
        // A lastId of 0, a negative one, or none at all leaves lastId out entirely, while feedType
        // 0 is still sent.
        QTest::newRow("feed, lastId 0")
            << call([] { return APIService::channelsFeed(0, 20, 0); }) << QString()
            << QList<QByteArray>{"GET /myzorq/channels/feed.zorq_x?feedType=0&pageSize=20"} << true;
        QTest::newRow("feed, negative lastId")
            << call([] { return APIService::channelsFeed(-4, 20, 1); }) << QString()
            << QList<QByteArray>{"GET /myzorq/channels/feed.zorq_x?feedType=1&pageSize=20"} << true;
        QTest::newRow("feed, no lastId")
            << call([] { return APIService::channelsFeed(std::nullopt, 20, 1); }) << QString()
            << QList<QByteArray>{"GET /myzorq/channels/feed.zorq_x?feedType=1&pageSize=20"} << true;
        const auto profile = call([] { return APIService::channelsUserProfile(5); });
        QTest::newRow("user profile")
            << profile << QString()
            << QList<QByteArray>{"GET /myzorq/channels/userProfile.zorq_x?targetUid=5"} << true;
        QTest::newRow("user profile, form after a failure")
            << profile << QStringLiteral("/channels/userProfile.zorq_x")
            << QList<QByteArray>{"GET /myzorq/channels/userProfile.zorq_x?targetUid=5",
                                 "POST /myzorq/channels/userProfile.zorq_x targetUid=5"}
            << true;
        const auto videos = call([] { return APIService::channelsUserVideos(5, 9, 4); });
        // userVideos sends lastId, pageSize and targetUid the same way; targetUid is the one user
        // argument.
        QTest::newRow("user videos")
            << videos << QString()
            << QList<
                   QByteArray>{"GET "
                               "/myzorq/channels/userVideos.zorq_x?lastId=9&pageSize=4&targetUid=5"}
            << true;
        QTest::newRow("user videos, form after a failure")
            << videos << QStringLiteral("/channels/userVideos.zorq_x")
            << QList<
                   QByteArray>{"GET "
                               "/myzorq/channels/userVideos.zorq_x?lastId=9&pageSize=4&targetUid=5",
                               "POST /myzorq/channels/userVideos.zorq_x "
                               "lastId=9&pageSize=4&targetUid=5"}
            << true;
        const auto like = call([] { return APIService::channelsLike(77); });
        QTest::newRow("like") << like << QString()
                              << QList<QByteArray>{"POST /myzorq/channels/like.zorq_x videoId=77"}
                              << true;
        // Writes go out as a POST form; after a failure the retry drops the .zorq_x suffix and
        // sends id alongside videoId.
        QTest::newRow("like, bare path with id after a failure")
            << like << QStringLiteral("/channels/like.zorq_x")
            << QList<QByteArray>{"POST /myzorq/channels/like.zorq_x videoId=77",
                                 "POST /myzorq/channels/like id=77&videoId=77"}
            << true;
        const auto view = call([] { return APIService::channelsRecordView(78); });
        QTest::newRow("record view")
            << view << QString()
            << QList<QByteArray>{"POST /myzorq/channels/recordView.zorq_x videoId=78"} << true;
        QTest::newRow("record view, bare path with id after a failure")
            << view << QStringLiteral("/channels/recordView.zorq_x")
            << QList<QByteArray>{"POST /myzorq/channels/recordView.zorq_x videoId=78",
                                 "POST /myzorq/channels/recordView id=78&videoId=78"}
            << true;
        const auto commentAdd =
            call([] { return APIService::channelsCommentAdd(79, QStringLiteral("好 & 妙")); });
        // The comment text is percent-encoded as UTF-8, with the space as %20 and & as %26, so it
        // can't break the form.
        QTest::newRow("comment add")
            << commentAdd << QString()
            << QList<QByteArray>{"POST /myzorq/channels/commentAdd.zorq_x "
                                 "text=%E5%A5%BD%20%26%20%E5%A6%99&videoId=79"}
            << true;
        // Comment add, publish and follow have no fallback: a failure ends after the first
        // request.
        QTest::newRow("comment add, no fallback")
            << commentAdd << QStringLiteral("/channels/commentAdd.zorq_x")
            << QList<QByteArray>{"POST /myzorq/channels/commentAdd.zorq_x "
                                 "text=%E5%A5%BD%20%26%20%E5%A6%99&videoId=79"}
            << false;
        const auto publish = call([] {
            return APIService::channelsPublish(
                {QStringLiteral("http://h/v.mp4"), QString(), QStringLiteral("Trip"), QString()});
        });
        // Empty texts are sent as empty fields, aspectRatio=1 is sent though it isn't passed, and
        // the video url keeps its : and / unescaped.
        QTest::newRow("publish")
            << publish << QString()
            << QList<QByteArray>{"POST /myzorq/channels/publish.zorq_x aspectRatio=1&coverUrl=&"
                                 "text=&title=Trip&videoUrl=http://h/v.mp4"}
            << true;
        QTest::newRow("publish, no fallback")
            << publish << QStringLiteral("/channels/publish.zorq_x")
            << QList<QByteArray>{"POST /myzorq/channels/publish.zorq_x aspectRatio=1&coverUrl=&"
                                 "text=&title=Trip&videoUrl=http://h/v.mp4"}
            << false;
        const auto follow = call([] { return APIService::channelsFollow(6); });
        QTest::newRow("follow")
            << follow << QString()
            << QList<QByteArray>{"POST /myzorq/channels/follow.zorq_x followUid=6"} << true;
        QTest::newRow("follow, no second try")
            << follow << QStringLiteral("/channels/follow.zorq_x")
            << QList<QByteArray>{"POST /myzorq/channels/follow.zorq_x followUid=6"} << false;
        const auto comments = call([] { return APIService::channelsCommentList(77, 1, 20); });
        // The page number is sent under both page and pageNumber.
        QTest::newRow("comments")
            << comments << QString()
            << QList<QByteArray>{"GET /myzorq/channels/commentList.zorq_x"
                                 "?page=1&pageNumber=1&pageSize=20&videoId=77"}
            << true;
        QTest::newRow("comments, form after a failure")
            << comments << QStringLiteral("/channels/commentList.zorq_x")
            << QList<QByteArray>{"GET /myzorq/channels/commentList.zorq_x"
                                 "?page=1&pageNumber=1&pageSize=20&videoId=77",
                                 "POST /myzorq/channels/commentList.zorq_x "
                                 "page=1&pageNumber=1&pageSize=20&videoId=77"}
            << true;
        // A type of 0 is still sent, while a lastId of 0 is dropped.
        QTest::newRow("notices, type 0")
            << call([] { return APIService::channelsNotifyList(0, 0); }) << QString()
            << QList<QByteArray>{"GET /myzorq/channels/notifyList.zorq_x?type=0"} << true;
        QTest::newRow("notices, no type")
            << call([] { return APIService::channelsNotifyList(std::nullopt, 12); }) << QString()
            << QList<QByteArray>{"GET /myzorq/channels/notifyList.zorq_x?lastId=12"} << true;
        // With nothing to send, the GET has no query and the fallback POST has an empty body.
        QTest::newRow("notices, nothing given, form after a failure")
            << call([] { return APIService::channelsNotifyList(std::nullopt, std::nullopt); })
            << QStringLiteral("/channels/notifyList.zorq_x")
            << QList<QByteArray>{"GET /myzorq/channels/notifyList.zorq_x",
                                 "POST /myzorq/channels/notifyList.zorq_x"}
            << true;
    }

    void requests() { m_fixture.checkRequests(); }

    // When the fallback also fails, only its error reaches the caller: the feed's 500 is hidden
    // behind the form's refusal text, and the like's 404 behind the bare path's 403.
    void fallbackReportsOnlyTheSecondError() {
        m_fixture.failFirst(QStringLiteral("/channels/feed.zorq_x"), 500);
        m_fixture.answer(QStringLiteral("/channels/feed.zorq_x"), "{\"ok\":false,\"msg\":\"忙\"}");
        const auto feed = runTask(APIService::channelsFeed(std::nullopt, 20, 0));
        QCOMPARE(kivo::test::apiErrorText(feed), QStringLiteral("忙"));

        // The fixture is reset between the two halves so the feed's replies don't affect the like.
        m_fixture.reset();
        m_fixture.failFirst(QStringLiteral("/channels/like.zorq_x"), 404);
        m_fixture.failFirst(QStringLiteral("/channels/like"), 403);
        const auto like = runTask(APIService::channelsLike(1));
        QCOMPARE(kivo::test::apiErrorText(like), QStringLiteral("HTTP 403"));
    }

    // An answer with code 1001 doesn't stop the fallback: the form is still tried, the expiry hook
    // runs once for each of the two requests, and the error comes back as notLoggedIn.
    void expiredLoginStillTriesTheForm() {
        int runs = 0;
        APIClient::shared().onAuthExpired = [&runs] { ++runs; };
        m_fixture.answer(QStringLiteral("/channels/userProfile.zorq_x"),
                         "{\"ok\":false,\"code\":1001}");
        const auto outcome = runTask(APIService::channelsUserProfile(3));
        // The hook is cleared before the checks, so a failing QCOMPARE that returns early can't
        // leave the shared client holding a lambda on this local counter.
        APIClient::shared().onAuthExpired = nullptr;
        QCOMPARE(kivo::test::apiErrorKind(outcome), APIError::Kind::notLoggedIn);
        QCOMPARE(runs, 2);
        QCOMPARE(m_fixture.sent().size(), 2);
    }

    void feedPages_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");

        const QList<int> twenty = kivo::test::idRange(20);
        const QList<int> repeated = kivo::test::idRange(20, 20);
        // Without a hasMore in the answer, a page whose count reaches pageSize counts as having
        // more: 20 of 20 gives true.
        QTest::newRow("full page") << videoRows(twenty) << 20 << 20 << true;
        // Repeated ids are merged, so these 20 rows give 19 items, and 19 is short of pageSize 20,
        // so there are no more pages.
        QTest::newRow("repeats counted once") << videoRows(repeated) << 20 << 19 << false;
        // An explicit hasMore overrides that rule; the text "1" counts as true, but the text
        // "true" does not.
        QTest::newRow("hasMore false wins")
            << "{\"list\":" + videoRows(twenty) + ",\"hasMore\":false}" << 20 << 20 << false;
        QTest::newRow("hasMore as text 1")
            << "{\"list\":" + videoRows({1}) + ",\"hasMore\":\"1\"}" << 20 << 1 << true;
        QTest::newRow("hasMore as text true is no flag")
            << "{\"list\":" + videoRows({1}) + ",\"hasMore\":\"true\"}" << 20 << 1 << false;
        QTest::newRow("empty page") << QByteArray("[]") << 20 << 0 << false;
        // Zero items against a pageSize of 0 still reaches the size, so it reports more.
        QTest::newRow("empty page, page size 0") << QByteArray("[]") << 0 << 0 << true;
        // Rows with no id, or with id 0, are skipped, and videoId counts as an id.
        QTest::newRow("rows without ids skipped")
            << QByteArray("[{\"title\":\"x\"},{\"id\":0},{\"videoId\":4}]") << 20 << 1 << false;
    }

    void feedPages() {
        QFETCH(QByteArray, data);
        QFETCH(int, pageSize);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        m_fixture.answerData(QStringLiteral("/channels/feed.zorq_x"), data);
        const auto outcome = runTask(APIService::channelsFeed(std::nullopt, pageSize, 0));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->items.size(), count);
        QCOMPARE(outcome.value->hasMore, hasMore);
    }

    // One log line per call gives the raw rows, the rows left after duplicates, the rows with a
    // non-blank video url, and lastId or nil. Here 5 raw rows lose one repeat of id 1, leaving 4,
    // and only /a.mp4 and the cdn address count as videos, giving 2.
    void feedLogsItsCounts() {
        m_fixture.answerData(
            QStringLiteral("/channels/feed.zorq_x"),
            "[{\"id\":1,\"videoUrl\":\"/a.mp4\"},{\"id\":1,\"videoUrl\":\"/b.mp4\"},"
            "{\"id\":2,\"videoUrl\":\"https://cdn.example/x.mp4\"},{\"id\":3},"
            "{\"id\":4,\"videoUrl\":\"  \"}]");
        kivo::test::LogCapture log;
        const auto first = runTask(APIService::channelsFeed(std::nullopt, 20, 0));
        const auto second = runTask(APIService::channelsFeed(40, 20, 0));
        QVERIFY(first.value && second.value);
        QCOMPARE(first.value->items.size(), 4);
        // Of the two rows with id 1, the first one is kept.
        QCOMPARE(first.value->items[0].videoURL, QStringLiteral("/a.mp4"));
        QCOMPARE(log.linesStartingWith(QStringLiteral("[channels]")),
                 (QStringList{QStringLiteral("[channels] raw=5 parsed=4 withVideo=2 lastId=nil"),
                              QStringLiteral("[channels] raw=5 parsed=4 withVideo=2 lastId=40")}));
    }

    // User videos and comments keep repeated ids and drop only rows without an id: {1, 1, x} gives
    // 2 rows, and commentId 4 stands in for id.
    void userVideosAndCommentsKeepEveryRow() {
        m_fixture.answerData(QStringLiteral("/channels/userVideos.zorq_x"),
                             "{\"list\":[{\"id\":1},{\"id\":1},{\"x\":1}]}");
        const auto videos = runTask(APIService::channelsUserVideos(5, std::nullopt, 4));
        QVERIFY(videos.value);
        QCOMPARE(videos.value->size(), 2);

        m_fixture.answerData(
            QStringLiteral("/channels/commentList.zorq_x"),
            "{\"list\":[{\"id\":3,\"content\":\"a\"},{\"commentId\":4},{\"id\":0}]}");
        const auto comments = runTask(APIService::channelsCommentList(1, 1, 20));
        QVERIFY(comments.value);
        QCOMPARE(comments.value->size(), 2);
        QCOMPARE(comments.value->at(1).id, 4);
    }

    void profileFlags_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<bool>>("flags");
        // Flags are read at the top level or under data; hasChannel 1 and canView true count as
        // set.
        QTest::newRow("top level")
            << QByteArray("{\"hasChannel\":1,\"canView\":true}") << QList<bool>{true, true, false};
        QTest::newRow("nested data") << QByteArray("{\"data\":{\"hasChannel\":1,\"canView\":true}}")
                                     << QList<bool>{true, true, false};
        // hasChannel 2 and canView "yes" are not set, while showOnProfile accepts the text "1".
        QTest::newRow("other values")
            << QByteArray("{\"hasChannel\":2,\"canView\":\"yes\",\"showOnProfile\":\"1\"}")
            << QList<bool>{false, false, true};
        // An answer that is not an object gives all three flags false.
        QTest::newRow("not an object") << QByteArray("[1]") << QList<bool>{false, false, false};
    }

    void profileFlags() {
        QFETCH(QByteArray, data);
        QFETCH(QList<bool>, flags);
        m_fixture.answerData(QStringLiteral("/channels/userProfile.zorq_x"), data);
        const auto outcome = runTask(APIService::channelsUserProfile(1));
        QVERIFY(outcome.value);
        QCOMPARE((QList<bool>{outcome.value->hasChannel, outcome.value->canView,
                              outcome.value->showOnProfile}),
                 flags);
    }

    void follow_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("followed");
        // A missing flag, null data, blank text or an object all read as followed; false, 0 and
        // the text "yes" read as not followed, and "TRUE" counts as true.
        QTest::newRow("absent") << QByteArray("{}") << true;
        QTest::newRow("null data") << QByteArray("null") << true;
        QTest::newRow("true") << QByteArray("{\"followed\":true}") << true;
        QTest::newRow("false") << QByteArray("{\"followed\":false}") << false;
        QTest::newRow("0") << QByteArray("{\"followed\":0}") << false;
        QTest::newRow("1 nested") << QByteArray("{\"data\":{\"followed\":1}}") << true;
        QTest::newRow("TRUE") << QByteArray("{\"followed\":\"TRUE\"}") << true;
        QTest::newRow("yes") << QByteArray("{\"followed\":\"yes\"}") << false;
        QTest::newRow("blank text") << QByteArray("{\"followed\":\" \"}") << true;
        QTest::newRow("object") << QByteArray("{\"followed\":{}}") << true;
    }

    void follow() {
        QFETCH(QByteArray, data);
        QFETCH(bool, followed);
        m_fixture.answerData(QStringLiteral("/channels/follow.zorq_x"), data);
        const auto outcome = runTask(APIService::channelsFollow(1));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, followed);
    }

    void notices_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QByteArray twenty;
        for (int i = 1; i <= 20; ++i)
            twenty += (i > 1 ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + '}';
        QTest::newRow("twenty notices") << '[' + twenty + ']' << 20 << true;
        // Notices keep repeats: ids 1 to 19 plus a second 19 still make 20 items, and the page
        // reports more.
        QTest::newRow("twenty with a repeat, kept")
            << '[' + twenty.replace("{\"id\":20}", "{\"id\":19}") + ']' << 20 << true;
        // notifyId counts as an id and id 0 is dropped, so 2 items remain and the page reports no
        // more.
        QTest::newRow("fewer") << QByteArray("[{\"id\":1},{\"notifyId\":2},{\"id\":0}]") << 2
                               << false;
        // An explicit hasMore of 1 wins even for a single item.
        QTest::newRow("hasMore given")
            << QByteArray("{\"list\":[{\"id\":1}],\"hasMore\":1}") << 1 << true;
    }

    void notices() {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        m_fixture.answerData(QStringLiteral("/channels/notifyList.zorq_x"), data);
        // Type 1 with no lastId; only how the answer is parsed is under test here.
        const auto outcome = runTask(APIService::channelsNotifyList(1, std::nullopt));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->items.size(), count);
        QCOMPARE(outcome.value->hasMore, hasMore);
    }
};

QTEST_GUILESS_MAIN(TestAPIChannels)
#include "test_api_channels.moc"
