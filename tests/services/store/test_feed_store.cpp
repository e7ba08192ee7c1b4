// The feeds: moments (paging, the throttle and its focus key, the cover,
// optimistic likes with their rollback, comments) and channels (paging by
// feed type, the throttle, likes and follows with their rollback), and
// pages that arrive for a feed no longer shown.

#include "fakezorq/demo_feeds.h"
#include "services/store/account_store.h"
#include "services/store/feed_store.h"
#include "services/store/navigation.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/test_classes.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace moments {

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoFeeds;
using fakezorq::Reply;

namespace {

const QString kFeed = QStringLiteral("/myzorq/moments/feed.zorq_x");
const QString kUserFeed = QStringLiteral("/myzorq/moments/userFeed.zorq_x");
const QString kLike = QStringLiteral("/myzorq/moments/like.zorq_x");
const QString kDetail = QStringLiteral("/myzorq/moments/detail.zorq_x");
const QString kComment = QStringLiteral("/myzorq/moments/commentAdd.zorq_x");
const QString kCover = QStringLiteral("/myzorq/moments/setCover.zorq_x");

// Builds one post as the fake server returns it. The `comments` count fills the list with that
// many entries whose ids are `id * 100 + i`, so `post(5, 0, false, 7)` lists ids 500 to 506. The
// `commentCount` field is written only when a value is passed, which lets a test give a server
// count that differs from the list's length.
QJsonObject post(qint64 id, qint64 likes = 0, bool liked = false, int comments = 0,
                 std::optional<qint64> commentCount = {}) {
    QJsonArray list;
    for (int i = 0; i < comments; ++i)
        list.append(QJsonObject{{"id", id * 100 + i}, {"text", "c"}});
    QJsonObject o{
        {"id", id},           {"uid", 10002},   {"text", QStringLiteral("动态%1").arg(id)},
        {"likeCount", likes}, {"liked", liked}, {"comments", list}};
    if (commentCount) o.insert(QStringLiteral("commentCount"), *commentCount);
    return o;
}

} // namespace

// Tests the moments feed through the store that `f` builds. Every test starts from a fixture that
// `init` resets, so HTTP replies, delays, call counts and the fake clock set in one test do not
// carry into the next.
class TestMoments : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Counts requests to both the whole feed and the per-user feed, so throttle checks see a load
    // whichever focus asked for it.
    int feedCalls() const { return f.http.callCount(kFeed) + f.http.callCount(kUserFeed); }

private Q_SLOTS:
    // Starts the fixture once for the whole class. If it fails to start, every test is skipped.
    void initTestCase() { QVERIFY(f.start()); }
    // Gives each test fresh replies, a fresh clock and cleared request logs.
    void init() { f.reset(); }

    // The first page holds 20 posts, newest first: row 0 has the highest id, `kFirstMomentId +
    // kMomentCount - 1`. The cursor is always the id of the last listed row.
    void pagesFollowTheCursorUntilAnEmptyEnd() {
        auto store = f.signedIn();
        auto* moments = store->feeds()->moments();
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(moments->count(), 20);
        QCOMPARE(moments->at(0).id, DemoFeeds::kFirstMomentId + DemoFeeds::kMomentCount - 1);
        QCOMPARE(store->feeds()->momentsLastId(), std::optional<qint64>(moments->at(19).id));
        QVERIFY(store->feeds()->momentsHasMore());
        QVERIFY(!store->feeds()->momentsLoading());

        // Watching both signals shows that later pages are appended with row insertions, one per
        // page, and never replace the model with a reset.
        QSignalSpy inserted(moments, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(moments, &QAbstractItemModel::modelReset);
        runTask(store->feeds()->loadMoreMoments());
        // The next page asks for posts older than the last listed id, with the same page size of
        // 20.
        QCOMPARE(f.http.requests(kFeed).last().query,
                 QByteArray("lastId=") + QByteArray::number(moments->at(19).id) + "&pageSize=20");
        runTask(store->feeds()->loadMoreMoments());
        QCOMPARE(moments->count(), DemoFeeds::kMomentCount);
        QVERIFY(!store->feeds()->momentsHasMore());
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(store->feeds()->momentsLastId(), std::optional<qint64>(DemoFeeds::kFirstMomentId));

        // Once the end has been reached, loading more sends no request at all.
        const int calls = feedCalls();
        runTask(store->feeds()->loadMoreMoments());
        QCOMPARE(feedCalls(), calls);
    }

    // The throttle window is 300 seconds and is keyed by focus. At 299 seconds a plain refresh of
    // the same focus sends nothing; a new focus, a forced refresh or a full 300 seconds each send
    // a request.
    void throttleFollowsTheFocusKey() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshMoments(true, false));
        int calls = feedCalls();
        // 299 seconds is still inside the window, so this refresh is throttled.
        f.clock = f.clock.addSecs(299);
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(feedCalls(), calls);

        // Another focus: asked at once, for that user.
        store->navigation()->setSelectedTab(Navigation::Tab::chat);
        // Opening a user's moments switches the selected tab to moments and stores the nick for
        // display. It does not start a load.
        store->feeds()->openUserMoments(10002, QStringLiteral("李雷"), QStringLiteral("/a.png"));
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::moments);
        QCOMPARE(store->feeds()->momentsFocusNickText(), QStringLiteral("李雷"));
        QCOMPARE(feedCalls(), calls); // opening loads nothing
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(f.http.callCount(kUserFeed), 1);
        // The user feed sends the focused uid along with the page size, and every listed item then
        // belongs to that user.
        QCOMPARE(f.http.requests(kUserFeed).first().query, QByteArray("pageSize=20&uid=10002"));
        for (const MomentItem& item : store->feeds()->moments()->items())
            QCOMPARE(item.uid, std::optional<qint64>(10002));

        // Back to the whole feed: the key changes back.
        store->feeds()->clearMomentsFocus();
        QCOMPARE(store->feeds()->momentsFocusUid(), std::nullopt);
        QCOMPARE(store->feeds()->momentsFocusNick(), std::nullopt);
        calls = feedCalls();
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(feedCalls(), calls + 1);

        // Forced inside the time, and once the time is over.
        runTask(store->feeds()->refreshMoments(true, true));
        QCOMPARE(feedCalls(), calls + 2);
        // Exactly 300 seconds after the last load the window has ended, so a plain refresh asks
        // again.
        f.clock = f.clock.addSecs(300);
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(feedCalls(), calls + 3);
    }

    // An empty page does not arm the throttle, so an immediate second plain refresh still sends a
    // request.
    void anEmptyListIsNeverThrottled() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({}));
        runTask(store->feeds()->refreshMoments(true, false));
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(f.http.callCount(kFeed), 2);
    }

    // Four scripted replies in order: the first page, a repeat of the same two posts, a page with
    // post 3, and an empty page. The second argument of `feedPage` is the page's more-to-come
    // flag.
    void pagesAppendOnlyPostsNotListed() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed,
                          {feedPage({post(5), post(4)}, true), feedPage({post(5), post(4)}, true),
                           feedPage({post(3)}, true), feedPage({}, true)});
        runTask(store->feeds()->refreshMoments(true, false));
        QSignalSpy inserted(store->feeds()->moments(), &QAbstractItemModel::rowsInserted);
        // All listed already: nothing appended, still more, same cursor.
        runTask(store->feeds()->loadMoreMoments());
        QCOMPARE(listedIds(store->feeds()->moments()), (QList<qint64>{5, 4}));
        QVERIFY(store->feeds()->momentsHasMore());
        QCOMPARE(inserted.count(), 0);
        runTask(store->feeds()->loadMoreMoments());
        // Request index 2 is the third request. It still uses `lastId=4`, because the repeated
        // page appended nothing and so did not move the cursor.
        QCOMPARE(f.http.requests(kFeed).at(2).query, QByteArray("lastId=4&pageSize=20"));
        QCOMPARE(listedIds(store->feeds()->moments()), (QList<qint64>{5, 4, 3}));
        // A page of no posts ends paging whatever the flag says.
        runTask(store->feeds()->loadMoreMoments());
        QVERIFY(!store->feeds()->momentsHasMore());
        QCOMPARE(store->feeds()->momentsLastId(), std::optional<qint64>(3));
    }

    // A forced refresh that fails keeps the shown list and reports the server's text after a fixed
    // prefix. It also leaves the loading flag cleared, so later loads are not blocked.
    void aFailedPageKeepsTheListAndShowsTheError() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshMoments(true, false));
        const QList<qint64> shown = listedIds(store->feeds()->moments());
        f.http.setReply(kFeed, Reply::failure(QStringLiteral("忙")));
        runTask(store->feeds()->refreshMoments(true, true));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("生活录加载失败：忙"));
        QCOMPARE(listedIds(store->feeds()->moments()), shown);
        QVERIFY(!store->feeds()->momentsLoading());
        // The failed reset already cleared the cursor.
        QCOMPARE(store->feeds()->momentsLastId(), std::nullopt);
        // With the cursor gone, paging starts over, so more is assumed.
        QVERIFY(store->feeds()->momentsHasMore());
    }

    // The whole feed sets the cover. The user feed answers with an empty `coverUrl`, which does
    // not replace the cover already shown, even though its posts do replace the list.
    void aUserFeedWithoutCoverKeepsTheShownOne() {
        auto store = f.signedIn();
        f.http.setReply(
            kFeed, feedPage({post(5)}, false, {{"coverUrl", QStringLiteral("/covers/mine.jpg")}}));
        f.http.setReply(kUserFeed, feedPage({post(6)}, false, {{"coverUrl", QString()}}));
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(store->feeds()->momentsCoverURLText(), QStringLiteral("/covers/mine.jpg"));
        store->feeds()->openUserMoments(10002, std::nullopt, std::nullopt);
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(listedIds(store->feeds()->moments()), QList<qint64>{6});
        QCOMPARE(store->feeds()->momentsCoverURLText(), QStringLiteral("/covers/mine.jpg"));
    }

    // The cover changes only after the server accepts it. Success updates both the shown cover and
    // the fake world's record for user 10001, the signed-in user.
    void coverChangesAfterTheServerAgrees() {
        auto store = f.signedIn();
        QSignalSpy toast(store->account(), &AccountStore::toastMessageChanged);
        runTask(store->feeds()->setMomentsCover(QStringLiteral("/upload/c.jpg")));
        QCOMPARE(store->feeds()->momentsCoverURLText(), QStringLiteral("/upload/c.jpg"));
        QCOMPARE(f.world->feeds().cover(10001), QStringLiteral("/upload/c.jpg"));
        // The toast may arrive after the task ends, so the test waits up to two seconds for it.
        QTRY_COMPARE_WITH_TIMEOUT(store->account()->toastMessage(), QStringLiteral("封面已更新"),
                                  2000);
        // On refusal the error is the server's text with no prefix, and the cover stays at the
        // last accepted value.
        f.http.setReply(kCover, Reply::failure(QStringLiteral("图片不合规")));
        runTask(store->feeds()->setMomentsCover(QStringLiteral("/upload/d.jpg")));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("图片不合规"));
        QCOMPARE(store->feeds()->momentsCoverURLText(), QStringLiteral("/upload/c.jpg"));
    }

    // A like is optimistic: the row flips and the count rises by one as soon as the task is
    // created, before it runs. After success the store fetches the post's detail once to take the
    // server's count.
    void aLikeShowsAtOnceAndTakesTheServersCount() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshMoments(true, false));
        const MomentItem first = store->feeds()->moments()->at(0);
        QVERIFY(!first.liked);
        QSignalSpy changed(store->feeds()->moments(), &QAbstractItemModel::dataChanged);
        // The task is kept but not run yet, so the optimistic state can be checked while the
        // request has not been answered.
        auto liking = store->feeds()->toggleMomentLike(first);
        // Flipped before the server answers.
        QVERIFY(store->feeds()->moments()->at(0).liked);
        QCOMPARE(store->feeds()->moments()->at(0).likeCount, first.likeCount + 1);
        runTask(std::move(liking));
        // The detail request and the recorded like may land after the task returns, so both checks
        // poll for up to three seconds.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kDetail), 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(f.world->feeds().momentLikedBy(first.id, 10001), 3000);
        QVERIFY(store->feeds()->moments()->at(0).liked);
        // The first change after the flip names exactly the liked, like-count and whole-moment
        // roles, in that order.
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
                 (QList<int>{MomentListModel::LikedRole, MomentListModel::LikeCountRole,
                             MomentListModel::MomentRole}));
        // A successful comment is stored by the server and appended to the row at once.
        runTask(store->feeds()->commentMoment(first.id, QStringLiteral("好"), {}, {}, {}));
        QCOMPARE(f.world->feeds().commentCount(first.id), 1);
        QCOMPARE(store->feeds()->moments()->at(0).comments.size(), 1);
    }

    // Two cases: liking from 4 shows 5, and unliking at 0 shows 0, because the count is not taken
    // below zero.
    void aRefusedLikeIsUndone_data() {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("shownLikes");
        QTest::newRow("like") << qint64(4) << false << qint64(5);
        QTest::newRow("unlike at zero") << qint64(0) << true << qint64(0);
    }

    // A refused like on a moment restores both the saved liked flag and the saved count exactly.
    // For the unlike at zero that means back to 0, not 0 plus one. No detail fetch follows a
    // refusal.
    void aRefusedLikeIsUndone() {
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(qint64, shownLikes);
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({post(5, likes, liked, 2)}));
        f.http.setReply(kLike, Reply::failure(QStringLiteral("点赞失败")));
        runTask(store->feeds()->refreshMoments(true, false));
        auto liking = store->feeds()->toggleMomentLike(store->feeds()->moments()->at(0));
        QCOMPARE(store->feeds()->moments()->at(0).liked, !liked);
        QCOMPARE(store->feeds()->moments()->at(0).likeCount, shownLikes);
        runTask(std::move(liking));
        QCOMPARE(store->feeds()->moments()->at(0).liked, liked);
        QCOMPARE(store->feeds()->moments()->at(0).likeCount, likes);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("点赞失败"));
        QCOMPARE(f.http.callCount(kDetail), 0);
    }

    // Post 4 starts with 3 likes. The like request is held for 300 ms, and a forced refresh runs
    // meanwhile, so post 4 arrives again at row 3 with 7 likes and one comment.
    void aRefusedLikeFindsItsPostAfterARefreshMovedIt() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({post(5), post(4, 3), post(3)}),
                                  feedPage({post(9), post(8), post(5), post(4, 7, false, 1)})});
        f.http.setReply(kLike, Reply::failure(QStringLiteral("点赞失败")));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->feeds()->refreshMoments(true, false));
        auto liking = store->feeds()->toggleMomentLike(store->feeds()->moments()->at(1));
        runTask(store->feeds()->refreshMoments(true, true));
        QCOMPARE(listedIds(store->feeds()->moments()), (QList<qint64>{9, 8, 5, 4}));
        // The rollback looks the post up by id, not by row. Row 3 gets back the 3 likes and the
        // not-liked flag saved before the toggle, while keeping the refreshed comment. Row 1, now
        // post 8, keeps its 0 likes.
        runTask(std::move(liking));
        // Found again by id: the post now in row 3 gets its old like state,
        // the post now in its old row is untouched.
        QCOMPARE(store->feeds()->moments()->at(3).likeCount, 3);
        QVERIFY(!store->feeds()->moments()->at(3).liked);
        QCOMPARE(store->feeds()->moments()->at(3).comments.size(), 1);
        QCOMPARE(store->feeds()->moments()->at(1).likeCount, 0);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("点赞失败"));
    }

    // The refresh replaces post 5 with post 6. When the refusal arrives, no listed row has the
    // liked id, so the row stays equal to its snapshot and only the error is shown.
    void aRefusedLikeOfAPostGoneMeanwhileOnlyShowsTheError() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({post(5)}), feedPage({post(6)})});
        f.http.setReply(kLike, Reply::failure(QStringLiteral("点赞失败")));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->feeds()->refreshMoments(true, false));
        auto liking = store->feeds()->toggleMomentLike(store->feeds()->moments()->at(0));
        runTask(store->feeds()->refreshMoments(true, true));
        const MomentItem shown = store->feeds()->moments()->at(0);
        runTask(std::move(liking));
        QCOMPARE(store->feeds()->moments()->at(0), shown);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("点赞失败"));
    }

    // A post whose id is not listed is rejected before any request is made.
    void likingAPostNotListedSendsNothing() {
        auto store = f.signedIn();
        MomentItem ghost;
        ghost.id = 4242;
        runTask(store->feeds()->toggleMomentLike(ghost));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("动态不存在"));
        QCOMPARE(f.http.callCount(kLike), 0);
    }

    // The post lists 7 comments but the server's count is 5. After one comment is added the list
    // has 8 entries, so the count becomes 8.
    void aCommentIsAppendedOnceTheServerTakesIt() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({post(5, 0, false, 7, 5)}));
        f.http.setReply(kComment, Reply::success());
        runTask(store->feeds()->refreshMoments(true, false));
        // A stale error is set first, to show that a successful comment clears it.
        store->account()->setErrorMessage(QStringLiteral("旧的提示"));
        runTask(store->feeds()->commentMoment(5, QString(), {QStringLiteral("/img/a.jpg")}, 10002,
                                              QStringLiteral("李雷")));
        QVERIFY(store->account()->errorMessage().isEmpty());
        const MomentItem item = store->feeds()->moments()->at(0);
        QCOMPARE(item.comments.size(), 8);
        QCOMPARE(item.commentCount, 8); // max(5 + 1, 8)
        const MomentComment& added = item.comments.last();
        // A new comment has no server id, so its id is the current time in milliseconds, which the
        // fake clock fixes here.
        QCOMPARE(added.id, f.clock.toMSecsSinceEpoch());
        // An empty text is stored as no text, and no creation time is filled in. The uid and nick
        // are the signed-in user's, and the reply target is kept as given.
        QCOMPARE(added.text, std::nullopt);
        QCOMPARE(added.imagePaths, QStringList{"/img/a.jpg"});
        QCOMPARE(added.uid, std::optional<qint64>(10001));
        QCOMPARE(added.nick, std::optional<QString>("演示用户"));
        QCOMPARE(added.replyUid, std::optional<qint64>(10002));
        QCOMPARE(added.replyNick, std::optional<QString>("李雷"));
        QCOMPARE(added.createTime, std::nullopt);

        // A refused comment shows the server's text and appends nothing, leaving the 8 entries.
        f.http.setReply(kComment, Reply::failure(QStringLiteral("评论失败")));
        runTask(store->feeds()->commentMoment(5, QStringLiteral("再来"), {}, {}, {}));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("评论失败"));
        QCOMPARE(store->feeds()->moments()->at(0).comments.size(), 8);
    }

    // `makeStore` gives a store with nobody signed in. The new comment then has no uid and a fixed
    // fallback nick, and the count starts from the empty list and becomes 1.
    void aCommentWithoutSignedInUserIsByMe() {
        auto store = f.makeStore();
        f.http.setReply(kFeed, feedPage({post(5)}));
        f.http.setReply(kComment, Reply::success());
        runTask(store->feeds()->refreshMoments(true, false));
        runTask(store->feeds()->commentMoment(5, QStringLiteral("好"), {}, {}, {}));
        const MomentComment& added = store->feeds()->moments()->at(0).comments.last();
        QCOMPARE(added.nick, std::optional<QString>("我"));
        QCOMPARE(added.uid, std::nullopt);
        QCOMPARE(added.text, std::optional<QString>("好"));
        QCOMPARE(store->feeds()->moments()->at(0).commentCount, 1);
    }

    // The whole-feed reply is held for 300 ms. The focus changes while it is on its way, so when
    // it arrives it is discarded and not shown under the new focus.
    void aPageForAFocusNoLongerShownIsDropped() {
        auto store = f.signedIn();
        f.http.delayNth(kFeed, 1, 300);
        auto loading = store->feeds()->refreshMoments(true, false);
        QVERIFY(store->feeds()->momentsLoading());
        store->feeds()->openUserMoments(10002, std::nullopt, std::nullopt);
        // While a load runs, a second refresh returns without sending anything.
        runTask(store->feeds()->refreshMoments(true, false)); // dropped: a load is running
        runTask(std::move(loading));
        QVERIFY(store->feeds()->moments()->isEmpty());
        QVERIFY(!store->feeds()->momentsLoading());
        // Nothing was recorded as loaded: the user's posts load now.
        runTask(store->feeds()->refreshMoments(true, false));
        QCOMPARE(f.http.callCount(kUserFeed), 1);
        QVERIFY(!store->feeds()->moments()->isEmpty());
    }

    // Logout clears the cover, focus, list and cursor and makes more available. The user-feed load
    // already on its way keeps the loading flag set until it ends, and its page is dropped.
    void logoutResetsTheFeedAndDropsAPageOnItsWay() {
        auto store = f.signedIn();
        runTask(store->feeds()->setMomentsCover(QStringLiteral("/c.jpg")));
        runTask(store->feeds()->refreshMoments(true, false));
        store->feeds()->openUserMoments(10002, QStringLiteral("李雷"), std::nullopt);
        f.http.delayNth(kUserFeed, 1, 300);
        auto loading = store->feeds()->refreshMoments(true, false);
        runTask(store->account()->logout());
        QVERIFY(store->feeds()->moments()->isEmpty());
        QCOMPARE(store->feeds()->momentsFocusUid(), std::nullopt);
        QCOMPARE(store->feeds()->momentsCoverURL(), std::nullopt);
        QCOMPARE(store->feeds()->momentsLastId(), std::nullopt);
        QVERIFY(store->feeds()->momentsHasMore());
        QVERIFY(store->feeds()->momentsLoading()); // the running load clears it itself
        runTask(std::move(loading));
        QVERIFY(!store->feeds()->momentsLoading());
        QVERIFY(store->feeds()->moments()->isEmpty());
    }
};

} // namespace moments

namespace channels {

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoFeeds;
using fakezorq::Reply;

namespace {

// Channel endpoints. Each like and view path is also scripted in its bare form without the
// `.zorq_x` suffix.
const QString kFeed = QStringLiteral("/myzorq/channels/feed.zorq_x");
const QString kLike = QStringLiteral("/myzorq/channels/like.zorq_x");
const QString kLikeBare = QStringLiteral("/myzorq/channels/like");
const QString kFollow = QStringLiteral("/myzorq/channels/follow.zorq_x");

// Builds one video as the server returns it. By default the author is uid 10002, the video has no
// likes, and it is not followed.
QJsonObject video(qint64 id, qint64 uid = 10002, qint64 likes = 0, bool liked = false) {
    return QJsonObject{{"id", id},
                       {"uid", uid},
                       {"title", QStringLiteral("视频%1").arg(id)},
                       {"likeCount", likes},
                       {"liked", liked}};
}

} // namespace

// Tests the channels feed, which pages by feed type, throttles per type, and shares optimistic
// like and follow updates across rows.
class TestChannels : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Sets the same refusal on both the suffixed and the bare like path, so the like is refused on
    // either.
    void failLike(const QString& text) {
        f.http.setReply(kLike, Reply::failure(text));
        f.http.setReply(kLikeBare, Reply::failure(text));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Each request carries the feed type, 0 by default. One page after the first reaches
    // `kVideoCount`, which ends paging, so a further load-more leaves the call count at 2.
    void pagesFollowTheCursorUntilTheEnd() {
        auto store = f.signedIn();
        auto* channels = store->feeds()->channels();
        runTask(store->feeds()->refreshChannels(true, false));
        QCOMPARE(channels->count(), 20);
        QCOMPARE(f.http.requests(kFeed).first().query, QByteArray("feedType=0&pageSize=20"));
        QCOMPARE(store->feeds()->channelsLastId(), std::optional<qint64>(channels->at(19).id));
        QSignalSpy inserted(channels, &QAbstractItemModel::rowsInserted);
        runTask(store->feeds()->loadMoreChannels());
        QCOMPARE(f.http.requests(kFeed).last().query, QByteArray("feedType=0&lastId=") +
                                                          QByteArray::number(channels->at(19).id) +
                                                          "&pageSize=20");
        QCOMPARE(channels->count(), DemoFeeds::kVideoCount);
        QVERIFY(!store->feeds()->channelsHasMore());
        QCOMPARE(inserted.count(), 1);
        runTask(store->feeds()->loadMoreChannels());
        QCOMPARE(f.http.callCount(kFeed), 2);
    }

    // The window is again 300 seconds. Choosing the current type sends nothing, while a new type
    // emits its change signal and loads at once with that type in the query. That load then arms
    // the throttle for the new type.
    void throttleAndFeedType() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        f.clock = f.clock.addSecs(299);
        runTask(store->feeds()->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 1);
        // The same type again asks nothing; another one at once.
        runTask(store->feeds()->setChannelsFeedType(0));
        QCOMPARE(f.http.callCount(kFeed), 1);
        QSignalSpy typeChanged(store->feeds(), &FeedStore::channelsFeedTypeChanged);
        runTask(store->feeds()->setChannelsFeedType(2));
        QCOMPARE(typeChanged.count(), 1);
        QCOMPARE(f.http.callCount(kFeed), 2);
        QCOMPARE(f.http.requests(kFeed).last().query, QByteArray("feedType=2&pageSize=20"));
        runTask(store->feeds()->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 2);
        f.clock = f.clock.addSecs(300);
        runTask(store->feeds()->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 3);
    }

    void anEmptyListIsNeverThrottled() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({}));
        runTask(store->feeds()->refreshChannels(true, false));
        runTask(store->feeds()->refreshChannels(true, false));
        QCOMPARE(f.http.callCount(kFeed), 2);
    }

    // The second page only repeats video 4, so nothing is appended, the cursor stays at 4 and more
    // is still expected. The empty third page ends paging.
    void aPageOfListedVideosAppendsNothing() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({video(5), video(4)}, true), feedPage({video(4)}, true),
                                  feedPage({}, true)});
        runTask(store->feeds()->refreshChannels(true, false));
        runTask(store->feeds()->loadMoreChannels());
        QCOMPARE(listedIds(store->feeds()->channels()), (QList<qint64>{5, 4}));
        QCOMPARE(store->feeds()->channelsLastId(), std::optional<qint64>(4));
        QVERIFY(store->feeds()->channelsHasMore());
        runTask(store->feeds()->loadMoreChannels());
        QVERIFY(!store->feeds()->channelsHasMore());
    }

    // A failed load-more shows the prefixed server text and keeps both the list and the cursor,
    // which still points at the last shown video. A failed refresh of moments, by contrast, clears
    // the cursor.
    void aFailedPageKeepsTheList() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        const QList<qint64> shown = listedIds(store->feeds()->channels());
        f.http.setReply(kFeed, Reply::failure(QStringLiteral("忙")));
        runTask(store->feeds()->loadMoreChannels());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("视频号加载失败：忙"));
        QCOMPARE(listedIds(store->feeds()->channels()), shown);
        QCOMPARE(store->feeds()->channelsLastId(), std::optional<qint64>(shown.last()));
        QVERIFY(!store->feeds()->channelsLoading());
    }

    // A video's like shows at once, from 4 to 5 likes. On success the count is kept as shown, with
    // a single data change and no later update. The request body names the video id.
    void aLikeShowsAtOnce() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5, 10002, 4)}));
        f.http.setReply(kLike, Reply::success());
        runTask(store->feeds()->refreshChannels(true, false));
        QSignalSpy changed(store->feeds()->channels(), &QAbstractItemModel::dataChanged);
        auto liking = store->feeds()->toggleChannelLike(store->feeds()->channels()->at(0));
        QVERIFY(store->feeds()->channels()->at(0).liked);
        QCOMPARE(store->feeds()->channels()->at(0).likeCount, 5);
        runTask(std::move(liking));
        QVERIFY(store->feeds()->channels()->at(0).liked);
        QCOMPARE(store->feeds()->channels()->at(0).likeCount, 5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.http.requests(kLike).first().body, QByteArray("videoId=5"));
    }

    // Unlike moments, a refused channel like reverses its step from the shown count rather than
    // restoring a saved count.
    void aRefusedLikeUndoesItsStep_data() {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("shownLikes");
        QTest::addColumn<qint64>("finalLikes");
        QTest::newRow("like from 4") << qint64(4) << false << qint64(5) << qint64(4);
        // The step is undone from the shown count, not restored.
        QTest::newRow("unlike at 0") << qint64(0) << true << qint64(0) << qint64(1);
    }

    void aRefusedLikeUndoesItsStep() {
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(qint64, shownLikes);
        QFETCH(qint64, finalLikes);
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5, 10002, likes, liked)}));
        failLike(QStringLiteral("点赞失败"));
        runTask(store->feeds()->refreshChannels(true, false));
        auto liking = store->feeds()->toggleChannelLike(store->feeds()->channels()->at(0));
        QCOMPARE(store->feeds()->channels()->at(0).liked, !liked);
        QCOMPARE(store->feeds()->channels()->at(0).likeCount, shownLikes);
        runTask(std::move(liking));
        QCOMPARE(store->feeds()->channels()->at(0).liked, liked);
        QCOMPARE(store->feeds()->channels()->at(0).likeCount, finalLikes);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("点赞失败"));
    }

    // Video 4 is liked while at row 1, going from 3 likes to 4. The refresh brings it back at row
    // 2 as liked with 3 likes. The refusal finds it by id and undoes one step there: not liked, 3
    // - 1 = 2. Row 1, now video 8, keeps its 6 likes.
    void aRefusedLikeFindsItsVideoAfterARefreshMovedIt() {
        auto store = f.signedIn();
        f.http.setReplies(
            kFeed, {feedPage({video(5), video(4, 10002, 3)}),
                    feedPage({video(9, 10002, 2), video(8, 10002, 6), video(4, 10002, 3, true)})});
        failLike(QStringLiteral("点赞失败"));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->feeds()->refreshChannels(true, false));
        auto liking = store->feeds()->toggleChannelLike(store->feeds()->channels()->at(1));
        runTask(store->feeds()->refreshChannels(true, true));
        runTask(std::move(liking));
        // The video in its old row is another one and stays as it is; the
        // liked one has its step undone where it now is.
        QCOMPARE(listedIds(store->feeds()->channels()), (QList<qint64>{9, 8, 4}));
        QVERIFY(!store->feeds()->channels()->at(1).liked);
        QCOMPARE(store->feeds()->channels()->at(1).likeCount, 6);
        QVERIFY(!store->feeds()->channels()->at(2).liked);
        QCOMPARE(store->feeds()->channels()->at(2).likeCount, 2);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("点赞失败"));
    }

    // The refresh leaves only video 9. The refused like of video 4 finds no row and so changes
    // nothing beyond showing the error.
    void aRefusedLikeOfAVideoGoneLeavesTheShorterListAlone() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({video(5), video(4)}), feedPage({video(9)})});
        failLike(QStringLiteral("点赞失败"));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->feeds()->refreshChannels(true, false));
        auto liking = store->feeds()->toggleChannelLike(store->feeds()->channels()->at(1));
        runTask(store->feeds()->refreshChannels(true, true));
        runTask(std::move(liking));
        QCOMPARE(store->feeds()->channels()->count(), 1);
        QVERIFY(!store->feeds()->channels()->at(0).liked);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("点赞失败"));
    }

    // Liking a video whose id is not listed shows an error and sends no request.
    void likingAVideoNotListedSendsNothing() {
        auto store = f.signedIn();
        ChannelVideo ghost;
        ghost.id = 4242;
        runTask(store->feeds()->toggleChannelLike(ghost));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("视频不存在"));
        QCOMPARE(f.http.callCount(kLike), 0);
    }

    // Following an author marks every listed video by that uid, and only those. Each marked video
    // emits exactly one change, and the request body names the followed uid.
    void followMarksEveryVideoOfTheAuthor() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        auto* channels = store->feeds()->channels();
        const int ofLilei =
            int(std::count_if(channels->videos().begin(), channels->videos().end(),
                              [](const ChannelVideo& v) { return v.uid == 10002; }));
        QVERIFY(ofLilei > 1);
        int row = 0;
        while (channels->at(row).uid != 10002)
            ++row;
        QSignalSpy changed(channels, &QAbstractItemModel::dataChanged);
        runTask(store->feeds()->toggleChannelFollow(channels->at(row)));
        QVERIFY(f.world->feeds().follows(10001, 10002));
        for (const ChannelVideo& v : channels->videos())
            QCOMPARE(v.followed, v.uid == 10002);
        // One change per video of the author, none for the others.
        QCOMPARE(changed.count(), ofLilei);
        QCOMPARE(f.http.requests(kFollow).first().body, QByteArray("followUid=10002"));

        // The videos of followed authors, once the feed type asks for them.
        runTask(store->feeds()->setChannelsFeedType(1));
        QCOMPARE(channels->count(), DemoFeeds::kVideoCount / 2);
    }

    // The optimistic follow marks videos 5 and 7, both by 10002. The server then answers
    // `followed: false`, and that answer is applied to all of them.
    void theServersAnswerDecidesTheFollow() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5), video(6, 10003), video(7)}));
        f.http.setReply(kFollow, Reply::success(QJsonObject{{"followed", false}}));
        runTask(store->feeds()->refreshChannels(true, false));
        auto following = store->feeds()->toggleChannelFollow(store->feeds()->channels()->at(0));
        QVERIFY(store->feeds()->channels()->at(0).followed);
        QVERIFY(store->feeds()->channels()->at(2).followed);
        QVERIFY(!store->feeds()->channels()->at(1).followed);
        runTask(std::move(following));
        for (const ChannelVideo& v : store->feeds()->channels()->videos())
            QVERIFY(!v.followed);
    }

    // A refused follow removes the optimistic marks, so none of the author's videos stays
    // followed, and the server's text is shown.
    void aRefusedFollowIsUndone() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5), video(7)}));
        f.http.setReply(kFollow, Reply::failure(QStringLiteral("关注失败")));
        runTask(store->feeds()->refreshChannels(true, false));
        runTask(store->feeds()->toggleChannelFollow(store->feeds()->channels()->at(0)));
        QVERIFY(!store->feeds()->channels()->at(0).followed);
        QVERIFY(!store->feeds()->channels()->at(1).followed);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("关注失败"));
    }

    // The author's videos carried different marks (a stale page): a refused
    // follow puts back each video's own, not the first row's.
    void aRefusedFollowRestoresEachVideosOwnMark() {
        // Videos 5, 6 and 8 are by 10002, and only video 6 starts followed. The follow marks rows
        // 0 and 3, while row 1 is already marked. The refusal restores each row's saved mark, so
        // row 1 stays followed. Two changes to mark and two to put back give 4.
        auto store = f.signedIn();
        QJsonObject marked = video(6);
        marked.insert(QStringLiteral("followed"), true);
        f.http.setReply(kFeed, feedPage({video(5), marked, video(7, 10003), video(8)}));
        f.http.setReply(kFollow, Reply::failure(QStringLiteral("关注失败")));
        runTask(store->feeds()->refreshChannels(true, false));
        auto* channels = store->feeds()->channels();
        QSignalSpy changed(channels, &QAbstractItemModel::dataChanged);
        auto following = store->feeds()->toggleChannelFollow(channels->at(0));
        QVERIFY(channels->at(0).followed && channels->at(1).followed && channels->at(3).followed);
        runTask(std::move(following));
        QCOMPARE(channels->at(0).followed, false);
        QCOMPARE(channels->at(1).followed, true);
        QCOMPARE(channels->at(2).followed, false);
        QCOMPARE(channels->at(3).followed, false);
        // Marked on two rows, put back on the same two.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("关注失败"));
    }

    // A uid of 0 counts as no author, and 10001 is the signed-in user. Each case has its own error
    // and sends no request.
    void followNeedsAnotherAuthor_data() {
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("error");
        QTest::newRow("no author") << qint64(0) << QStringLiteral("无法关注：作者信息缺失");
        QTest::newRow("oneself") << qint64(10001) << QStringLiteral("不能关注自己");
    }

    void followNeedsAnotherAuthor() {
        QFETCH(qint64, uid);
        QFETCH(QString, error);
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({video(5, uid)}));
        runTask(store->feeds()->refreshChannels(true, false));
        runTask(store->feeds()->toggleChannelFollow(store->feeds()->channels()->at(0)));
        QCOMPARE(store->account()->errorMessage(), error);
        QVERIFY(!store->feeds()->channels()->at(0).followed);
        QCOMPARE(f.http.callCount(kFollow), 0);
    }

    // Unlike the ghost like, following an unlisted video shows no error. It only sends nothing.
    void followingAVideoNotListedDoesNothing() {
        auto store = f.signedIn();
        ChannelVideo ghost;
        ghost.id = 4242;
        ghost.uid = 10002;
        runTask(store->feeds()->toggleChannelFollow(ghost));
        QVERIFY(store->account()->errorMessage().isEmpty());
        QCOMPARE(f.http.callCount(kFollow), 0);
    }

    // The first reply is held for 300 ms while the type changes to 3. The change sends no request
    // while a load runs. When the old page arrives it is dropped, and the type-3 load starts then,
    // so the model is reset once, with its 20 videos.
    void aPageForAFeedTypeNoLongerChosenIsDropped() {
        auto store = f.signedIn();
        f.http.delayNth(kFeed, 1, 300);
        auto loading = store->feeds()->refreshChannels(true, false);
        // Changing the type while a page loads: nothing is asked meanwhile...
        runTask(store->feeds()->setChannelsFeedType(3));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kFeed), 1, 3000);
        QCOMPARE(store->feeds()->channelsFeedType(), 3);
        QSignalSpy reset(store->feeds()->channels(), &QAbstractItemModel::modelReset);
        runTask(std::move(loading));
        // ...the old type's page is not shown as the new type's, and the
        // chosen type loads as soon as the running load ends.
        QCOMPARE(f.http.callCount(kFeed), 2);
        QCOMPARE(f.http.requests(kFeed).first().query, QByteArray("feedType=0&pageSize=20"));
        QCOMPARE(f.http.requests(kFeed).last().query, QByteArray("feedType=3&pageSize=20"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(store->feeds()->channels()->count(), 20);
        QVERIFY(!store->feeds()->channelsLoading());
    }

    // After a sign-out the dropped page starts no load for the next user.
    void aPageDroppedBySignOutLoadsNothingMore() {
        auto store = f.signedIn();
        f.http.delayNth(kFeed, 1, 300);
        auto loading = store->feeds()->refreshChannels(true, false);
        runTask(store->feeds()->setChannelsFeedType(2));
        runTask(store->account()->logout());
        runTask(std::move(loading));
        QCOMPARE(f.http.callCount(kFeed), 1);
        QVERIFY(store->feeds()->channels()->isEmpty());
    }

    // Reporting a view is counted by the fake world. When both forms of the path refuse it, no
    // error is shown. Both reports went to the suffixed path.
    void aViewReportIgnoresItsFailure() {
        auto store = f.signedIn();
        const QString path = QStringLiteral("/myzorq/channels/recordView.zorq_x");
        const qint64 id = DemoFeeds::kFirstVideoId + 3;
        runTask(store->feeds()->recordChannelView(id));
        QCOMPARE(f.world->feeds().viewCount(id), 1);
        f.http.setReply(path, Reply::failure(QStringLiteral("坏了")));
        f.http.setReply(QStringLiteral("/myzorq/channels/recordView"),
                        Reply::failure(QStringLiteral("坏了")));
        runTask(store->feeds()->recordChannelView(id));
        QVERIFY(store->account()->errorMessage().isEmpty());
        QCOMPARE(f.http.callCount(path), 2);
    }

    // Logout resets the feed type to 0, empties the list, clears the cursor and makes more
    // available again, even after a type change and a further page.
    void logoutResetsTheFeed() {
        auto store = f.signedIn();
        runTask(store->feeds()->setChannelsFeedType(2));
        runTask(store->feeds()->loadMoreChannels());
        runTask(store->account()->logout());
        QVERIFY(store->feeds()->channels()->isEmpty());
        QCOMPARE(store->feeds()->channelsFeedType(), 0);
        QCOMPARE(store->feeds()->channelsLastId(), std::nullopt);
        QVERIFY(store->feeds()->channelsHasMore());
    }
};

} // namespace channels

// Runs both test classes in one executable and returns the combined result.
int main(int argc, char** argv) {
    return kivo::test::runTestClasses<moments::TestMoments, channels::TestChannels>(argc, argv);
}

#include "test_feed_store.moc"
