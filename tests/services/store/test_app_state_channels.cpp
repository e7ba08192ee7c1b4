// The channels feed in the store: paging by feed type, the throttle,
// optimistic likes and follows with their rollback, and pages that arrive
// for a feed no longer chosen.

#include "fakezorq/demo_feeds.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoFeeds;
using fakezorq::Reply;

namespace {

const QString kFeed = QStringLiteral("/myzorq/channels/feed.zorq_x");
const QString kLike = QStringLiteral("/myzorq/channels/like.zorq_x");
// Only failLike sets this bare path, next to kLike, so a refused like is refused on both paths.
const QString kLikeBare = QStringLiteral("/myzorq/channels/like");
const QString kFollow = QStringLiteral("/myzorq/channels/follow.zorq_x");

// Builds one feed item; by default its author is 10002, with no likes and not liked, and its title
// carries its id.
QJsonObject video(qint64 id, qint64 uid = 10002, qint64 likes = 0, bool liked = false) {
    return QJsonObject{{"id", id},
                       {"uid", uid},
                       {"title", QStringLiteral("视频%1").arg(id)},
                       {"likeCount", likes},
                       {"liked", liked}};
}

} // namespace

// Tests of the channels feed held by the store, each against a freshly signed-in store; replies
// for the feed, like and follow paths are set per test, and f.clock moves the time the store's
// throttle sees.
class TestAppStateChannels : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Sets the same refusal on both like paths, so the store meets the failure on whichever one it
    // calls.
    void failLike(const QString& text) {
        f.http.setReply(kLike, Reply::failure(text));
        f.http.setReply(kLikeBare, Reply::failure(text));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // The first page asks for 20 items with no lastId; channelsLastId becomes the id of row 19,
    // the last shown, and loadMore sends it as lastId.
    void pagesFollowTheCursorUntilTheEnd() {
        auto store = f.signedIn();
        auto* channels = store->channels();
        runTask(store->refreshChannels(true, false));
        QCOMPARE(channels->count(), 20);
        QCOMPARE(f.http.requests(kFeed).first().query, QByteArray("feedType=0&pageSize=20"));
        QCOMPARE(store->channelsLastId(), std::optional<qint64>(channels->at(19).id));
        QSignalSpy inserted(channels, &QAbstractItemModel::rowsInserted);
        runTask(store->loadMoreChannels());
        QCOMPARE(f.http.requests(kFeed).last().query, QByteArray("feedType=0&lastId=") +
                                                          QByteArray::number(channels->at(19).id) +
                                                          "&pageSize=20");
        // The rest of the demo feed arrives in one page, appended with a single rowsInserted, and
        // hasMore turns false.
        QCOMPARE(channels->count(), DemoFeeds::kVideoCount);
        QVERIFY(!store->channelsHasMore());
        QCOMPARE(inserted.count(), 1);
        // Once the feed has ended, loadMore sends nothing, so the feed path still has only two
        // calls.
        runTask(store->loadMoreChannels());
        QCOMPARE(f.http.callCount(kFeed), 2);
    }

    // Worked example: refresh at t=0 asks; at t=299 a refresh asks nothing; a new feed type asks
    // at once at t=299; at t=599, 300 s after that request, a refresh asks again.
    void throttleAndFeedType() {
        auto store = f.signedIn();
        runTask(store->refreshChannels(true, false));
        f.clock = f.clock.addSecs(299);
        runTask(store->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 1);
        // The same type again asks nothing; another one at once.
        runTask(store->setChannelsFeedType(0));
        QCOMPARE(f.http.callCount(kFeed), 1);
        QSignalSpy typeChanged(store.get(), &AppState::channelsFeedTypeChanged);
        runTask(store->setChannelsFeedType(2));
        QCOMPARE(typeChanged.count(), 1);
        QCOMPARE(f.http.callCount(kFeed), 2);
        QCOMPARE(f.http.requests(kFeed).last().query, QByteArray("feedType=2&pageSize=20"));
        runTask(store->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 2);
        f.clock = f.clock.addSecs(300);
        runTask(store->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 3);
    }

    // A refresh that got an empty page is not throttled, so a second refresh at the same clock
    // still asks.
    void anEmptyListIsNeverThrottled() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({}));
        runTask(store->refreshChannels(true, false));
        runTask(store->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 2);
    }

    // The second page holds only id 4, already listed, so nothing is appended, channelsLastId
    // stays 4 and more is still expected; the empty third page ends the feed.
    void aPageOfListedVideosAppendsNothing() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({video(5), video(4)}, true), feedPage({video(4)}, true),
                                  feedPage({}, true)});
        runTask(store->refreshChannels(true, false));
        runTask(store->loadMoreChannels());
        QCOMPARE(listedIds(store->channels()), (QList<qint64>{5, 4}));
        QCOMPARE(store->channelsLastId(), std::optional<qint64>(4));
        QVERIFY(store->channelsHasMore());
        runTask(store->loadMoreChannels());
        QVERIFY(!store->channelsHasMore());
    }

    // A failed loadMore prefixes the server's text with a fixed one and leaves the list, the
    // cursor and the loading flag as they were.
    void aFailedPageKeepsTheList() {
        auto store = f.signedIn();
        runTask(store->refreshChannels(true, false));
        const QList<qint64> shown = listedIds(store->channels());
        f.http.setReply(kFeed, Reply::failure(QStringLiteral("忙")));
        runTask(store->loadMoreChannels());
        QCOMPARE(store->errorMessage(), QStringLiteral("视频号加载失败：忙"));
        QCOMPARE(listedIds(store->channels()), shown);
        QCOMPARE(store->channelsLastId(), std::optional<qint64>(shown.last()));
        QVERIFY(!store->channelsLoading());
    }

    // toggleChannelLike flips liked and adds one to likeCount before its task runs; on success
    // nothing else changes, so only one dataChanged is seen.
    void aLikeShowsAtOnce() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5, 10002, 4)}));
        f.http.setReply(kLike, Reply::success());
        runTask(store->refreshChannels(true, false));
        QSignalSpy changed(store->channels(), &QAbstractItemModel::dataChanged);
        auto liking = store->toggleChannelLike(store->channels()->at(0));
        QVERIFY(store->channels()->at(0).liked);
        QCOMPARE(store->channels()->at(0).likeCount, 5);
        runTask(std::move(liking));
        QVERIFY(store->channels()->at(0).liked);
        QCOMPARE(store->channels()->at(0).likeCount, 5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.http.requests(kLike).first().body, QByteArray("videoId=5"));
    }

    void aRefusedLikeUndoesItsStep_data() {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("shownLikes");
        QTest::addColumn<qint64>("finalLikes");
        // From 4 likes and not liked: shown as liked with 5, then back to 4 once refused.
        QTest::newRow("like from 4") << qint64(4) << false << qint64(5) << qint64(4);
        // The step is undone from the shown count, not restored.
        QTest::newRow("unlike at 0") << qint64(0) << true << qint64(0) << qint64(1);
    }

    // Worked example of the second row: unliking at 0 likes shows 0, since the count does not go
    // below zero, and the refusal then adds one, ending at 1.
    void aRefusedLikeUndoesItsStep() {
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(qint64, shownLikes);
        QFETCH(qint64, finalLikes);
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5, 10002, likes, liked)}));
        failLike(QStringLiteral("点赞失败"));
        runTask(store->refreshChannels(true, false));
        auto liking = store->toggleChannelLike(store->channels()->at(0));
        QCOMPARE(store->channels()->at(0).liked, !liked);
        QCOMPARE(store->channels()->at(0).likeCount, shownLikes);
        runTask(std::move(liking));
        QCOMPARE(store->channels()->at(0).liked, liked);
        QCOMPARE(store->channels()->at(0).likeCount, finalLikes);
        QCOMPARE(store->errorMessage(), QStringLiteral("点赞失败"));
    }

    // The like reply is held 300 ms while a refresh replaces the list with 9, 8, 4; the refusal
    // finds video 4 by id in row 2, shown liked with 3, and undoes its step to not liked with 2.
    void aRefusedLikeFindsItsVideoAfterARefreshMovedIt() {
        auto store = f.signedIn();
        f.http.setReplies(
            kFeed, {feedPage({video(5), video(4, 10002, 3)}),
                    feedPage({video(9, 10002, 2), video(8, 10002, 6), video(4, 10002, 3, true)})});
        failLike(QStringLiteral("点赞失败"));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->refreshChannels(true, false));
        auto liking = store->toggleChannelLike(store->channels()->at(1));
        runTask(store->refreshChannels(true, true));
        runTask(std::move(liking));
        // The video in its old row is another one and stays as it is; the
        // liked one has its step undone where it now is.
        QCOMPARE(listedIds(store->channels()), (QList<qint64>{9, 8, 4}));
        // Row 1 now holds video 8, whose 6 likes the refusal leaves untouched.
        QVERIFY(!store->channels()->at(1).liked);
        QCOMPARE(store->channels()->at(1).likeCount, 6);
        QVERIFY(!store->channels()->at(2).liked);
        QCOMPARE(store->channels()->at(2).likeCount, 2);
        QCOMPARE(store->errorMessage(), QStringLiteral("点赞失败"));
    }

    // After the refresh leaves only video 9, the refused like of video 4 finds nothing to undo;
    // the list keeps its one row and the error still shows.
    void aRefusedLikeOfAVideoGoneLeavesTheShorterListAlone() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({video(5), video(4)}), feedPage({video(9)})});
        failLike(QStringLiteral("点赞失败"));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->refreshChannels(true, false));
        auto liking = store->toggleChannelLike(store->channels()->at(1));
        runTask(store->refreshChannels(true, true));
        runTask(std::move(liking));
        QCOMPARE(store->channels()->count(), 1);
        QVERIFY(!store->channels()->at(0).liked);
        QCOMPARE(store->errorMessage(), QStringLiteral("点赞失败"));
    }

    // A video the list does not hold gets an error and no like request.
    void likingAVideoNotListedSendsNothing() {
        auto store = f.signedIn();
        ChannelVideo ghost;
        ghost.id = 4242;
        runTask(store->toggleChannelLike(ghost));
        QCOMPARE(store->errorMessage(), QStringLiteral("视频不存在"));
        QCOMPARE(f.http.callCount(kLike), 0);
    }

    // Following one video's author marks every listed video of that author and no other, with one
    // dataChanged per marked row.
    void followMarksEveryVideoOfTheAuthor() {
        auto store = f.signedIn();
        runTask(store->refreshChannels(true, false));
        auto* channels = store->channels();
        const int ofLilei =
            int(std::count_if(channels->videos().begin(), channels->videos().end(),
                              [](const ChannelVideo& v) { return v.uid == 10002; }));
        QVERIFY(ofLilei > 1);
        int row = 0;
        while (channels->at(row).uid != 10002)
            ++row;
        QSignalSpy changed(channels, &QAbstractItemModel::dataChanged);
        runTask(store->toggleChannelFollow(channels->at(row)));
        // The fake server's own record of the follow, from user 10001 to 10002, is checked besides
        // the shown flags.
        QVERIFY(f.world->feeds().follows(10001, 10002));
        for (const ChannelVideo& v : channels->videos())
            QCOMPARE(v.followed, v.uid == 10002);
        // One change per video of the author, none for the others.
        QCOMPARE(changed.count(), ofLilei);
        QCOMPARE(f.http.requests(kFollow).first().body, QByteArray("followUid=10002"));

        // The videos of followed authors, once the feed type asks for them.
        runTask(store->setChannelsFeedType(1));
        // Feed type 1 then shows only the followed author's videos, half of the demo feed.
        QCOMPARE(channels->count(), DemoFeeds::kVideoCount / 2);
    }

    // The optimistic step marks rows 0 and 2, both by author 10002, but not row 1; the server's
    // answer of false then clears every mark.
    void theServersAnswerDecidesTheFollow() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5), video(6, 10003), video(7)}));
        f.http.setReply(kFollow, Reply::success(QJsonObject{{"followed", false}}));
        runTask(store->refreshChannels(true, false));
        auto following = store->toggleChannelFollow(store->channels()->at(0));
        QVERIFY(store->channels()->at(0).followed);
        QVERIFY(store->channels()->at(2).followed);
        QVERIFY(!store->channels()->at(1).followed);
        runTask(std::move(following));
        for (const ChannelVideo& v : store->channels()->videos())
            QVERIFY(!v.followed);
    }

    // A refused follow clears the marks it set on all of that author's videos and shows the
    // server's text.
    void aRefusedFollowIsUndone() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5), video(7)}));
        f.http.setReply(kFollow, Reply::failure(QStringLiteral("关注失败")));
        runTask(store->refreshChannels(true, false));
        runTask(store->toggleChannelFollow(store->channels()->at(0)));
        QVERIFY(!store->channels()->at(0).followed);
        QVERIFY(!store->channels()->at(1).followed);
        QCOMPARE(store->errorMessage(), QStringLiteral("关注失败"));
    }

    void followNeedsAnotherAuthor_data() {
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("error");
        // Author 0 counts as missing and the user's own id 10001 as oneself; either is refused
        // before any request.
        QTest::newRow("no author") << qint64(0) << QStringLiteral("无法关注：作者信息缺失");
        QTest::newRow("oneself") << qint64(10001) << QStringLiteral("不能关注自己");
    }

    void followNeedsAnotherAuthor() {
        QFETCH(qint64, uid);
        QFETCH(QString, error);
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5, uid)}));
        runTask(store->refreshChannels(true, false));
        runTask(store->toggleChannelFollow(store->channels()->at(0)));
        QCOMPARE(store->errorMessage(), error);
        QVERIFY(!store->channels()->at(0).followed);
        QCOMPARE(f.http.callCount(kFollow), 0);
    }

    // Unlike a like of an unlisted video, a follow of one sets no error as well as sending
    // nothing.
    void followingAVideoNotListedDoesNothing() {
        auto store = f.signedIn();
        ChannelVideo ghost;
        ghost.id = 4242;
        ghost.uid = 10002;
        runTask(store->toggleChannelFollow(ghost));
        QVERIFY(store->errorMessage().isEmpty());
        QCOMPARE(f.http.callCount(kFollow), 0);
    }

    // The first feed reply is held 300 ms while the type changes to 3; only one feed request is
    // counted before the held page is awaited.
    void aPageForAFeedTypeNoLongerChosenIsDropped() {
        auto store = f.signedIn();
        f.http.delayNth(kFeed, 1, 300);
        auto loading = store->refreshChannels(true, false);
        // Changing the type while a page loads: this load is dropped...
        runTask(store->setChannelsFeedType(3));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kFeed), 1, 3000);
        runTask(std::move(loading));
        // ...and the old type's page is not shown as the new type's.
        QVERIFY(store->channels()->isEmpty());
        QVERIFY(!store->channelsLoading());
        runTask(store->refreshChannels(true, false));
        QCOMPARE(f.http.requests(kFeed).last().query, QByteArray("feedType=3&pageSize=20"));
        QCOMPARE(store->channels()->count(), 20);
    }

    // Logout puts the feed back to its start: no items, type 0, no cursor and more expected.
    void logoutResetsTheFeed() {
        auto store = f.signedIn();
        runTask(store->setChannelsFeedType(2));
        runTask(store->loadMoreChannels());
        runTask(store->logout());
        QVERIFY(store->channels()->isEmpty());
        QCOMPARE(store->channelsFeedType(), 0);
        QCOMPARE(store->channelsLastId(), std::nullopt);
        QVERIFY(store->channelsHasMore());
    }
};

QTEST_MAIN(TestAppStateChannels)
#include "test_app_state_channels.moc"
