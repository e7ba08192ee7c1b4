// The moments feed in the store: paging, the throttle and its focus key,
// the cover, optimistic likes with their rollback, comments, and pages that
// arrive for a feed no longer shown.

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

// Full request paths as the fixture records them, used both for setting replies and for counting
// calls. feed is the whole feed and userFeed is a single user's feed.
const QString kFeed = QStringLiteral("/myzorq/moments/feed.zorq_x");
const QString kUserFeed = QStringLiteral("/myzorq/moments/userFeed.zorq_x");
const QString kLike = QStringLiteral("/myzorq/moments/like.zorq_x");
const QString kDetail = QStringLiteral("/myzorq/moments/detail.zorq_x");
const QString kComment = QStringLiteral("/myzorq/moments/commentAdd.zorq_x");
const QString kCover = QStringLiteral("/myzorq/moments/setCover.zorq_x");

// Builds one feed post for uid 10002, with `comments` entries whose ids are id*100+i. For example,
// post(5, 0, false, 7, 5) lists comments 500 to 506 but declares commentCount 5. commentCount is
// inserted only when it is given.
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

class TestAppStateMoments : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Adds up both feed endpoints, so throttle checks count a load whichever feed the current
    // focus picks.
    int feedCalls() const { return f.http.callCount(kFeed) + f.http.callCount(kUserFeed); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // The first refresh loads 20 posts, newest id first, and sets the cursor to the id in the last
    // row. Each later page is appended with one rowsInserted and no reset, until every post is
    // listed and hasMore turns false. The cursor then ends on the oldest id.
    void pagesFollowTheCursorUntilAnEmptyEnd() {
        auto store = f.signedIn();
        auto* moments = store->moments();
        runTask(store->refreshMoments(true, false));
        QCOMPARE(moments->count(), 20);
        QCOMPARE(moments->at(0).id, DemoFeeds::kFirstMomentId + DemoFeeds::kMomentCount - 1);
        QCOMPARE(store->momentsLastId(), std::optional<qint64>(moments->at(19).id));
        QVERIFY(store->momentsHasMore());
        QVERIFY(!store->momentsLoading());

        QSignalSpy inserted(moments, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(moments, &QAbstractItemModel::modelReset);
        runTask(store->loadMoreMoments());
        QCOMPARE(f.http.requests(kFeed).last().query,
                 QByteArray("lastId=") + QByteArray::number(moments->at(19).id) + "&pageSize=20");
        runTask(store->loadMoreMoments());
        QCOMPARE(moments->count(), DemoFeeds::kMomentCount);
        QVERIFY(!store->momentsHasMore());
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(store->momentsLastId(), std::optional<qint64>(DemoFeeds::kFirstMomentId));

        // Once hasMore is false, loadMoreMoments sends no request at all.
        const int calls = feedCalls();
        runTask(store->loadMoreMoments());
        QCOMPARE(feedCalls(), calls);
    }

    // The throttle key is the focus. Times here are from the first load T: at T+299 s a whole-feed
    // refresh is skipped. Switching to a user's feed loads at once, and so does switching back. A
    // forced refresh ignores the window. At T+599 s, 300 s after the last loads, an unforced
    // refresh requests again.
    void throttleFollowsTheFocusKey() {
        auto store = f.signedIn();
        runTask(store->refreshMoments(true, false));
        int calls = feedCalls();
        f.clock = f.clock.addSecs(299);
        runTask(store->refreshMoments(true, false));
        QCOMPARE(feedCalls(), calls);

        // Another focus: asked at once, for that user.
        store->setSelectedTab(AppState::Tab::chat);
        // Opening a user's moments moves to the moments tab and sets the focus nick, but starts no
        // load until refreshMoments is called.
        store->openUserMoments(10002, QStringLiteral("李雷"), QStringLiteral("/a.png"));
        QCOMPARE(store->selectedTab(), AppState::Tab::moments);
        QCOMPARE(store->momentsFocusNickText(), QStringLiteral("李雷"));
        QCOMPARE(feedCalls(), calls); // opening loads nothing
        runTask(store->refreshMoments(true, false));
        QCOMPARE(f.http.callCount(kUserFeed), 1);
        QCOMPARE(f.http.requests(kUserFeed).first().query, QByteArray("pageSize=20&uid=10002"));
        for (const MomentItem& item : store->moments()->items())
            QCOMPARE(item.uid, std::optional<qint64>(10002));

        // Back to the whole feed: the key changes back.
        store->clearMomentsFocus();
        QCOMPARE(store->momentsFocusUid(), std::nullopt);
        QCOMPARE(store->momentsFocusNick(), std::nullopt);
        calls = feedCalls();
        runTask(store->refreshMoments(true, false));
        QCOMPARE(feedCalls(), calls + 1);

        // Forced inside the time, and once the time is over.
        runTask(store->refreshMoments(true, true));
        QCOMPARE(feedCalls(), calls + 2);
        f.clock = f.clock.addSecs(300);
        runTask(store->refreshMoments(true, false));
        QCOMPARE(feedCalls(), calls + 3);
    }

    // An empty list is never throttled: two back-to-back refreshes of an empty feed both hit the
    // server.
    void anEmptyListIsNeverThrottled() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({}));
        runTask(store->refreshMoments(true, false));
        runTask(store->refreshMoments(true, false));
        QCOMPARE(f.http.callCount(kFeed), 2);
    }

    // Replies are used in order: the refresh gets 5,4. The first page repeats 5,4 and appends
    // nothing, but keeps hasMore and the cursor, so the next request still sends lastId=4. That
    // page adds 3. An empty page then ends paging even though it is flagged as having more.
    void pagesAppendOnlyPostsNotListed() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed,
                          {feedPage({post(5), post(4)}, true), feedPage({post(5), post(4)}, true),
                           feedPage({post(3)}, true), feedPage({}, true)});
        runTask(store->refreshMoments(true, false));
        QSignalSpy inserted(store->moments(), &QAbstractItemModel::rowsInserted);
        // All listed already: nothing appended, still more, same cursor.
        runTask(store->loadMoreMoments());
        QCOMPARE(listedIds(store->moments()), (QList<qint64>{5, 4}));
        QVERIFY(store->momentsHasMore());
        QCOMPARE(inserted.count(), 0);
        runTask(store->loadMoreMoments());
        // Index 2 is the third feed request, that is, the second loadMoreMoments.
        QCOMPARE(f.http.requests(kFeed).at(2).query, QByteArray("lastId=4&pageSize=20"));
        QCOMPARE(listedIds(store->moments()), (QList<qint64>{5, 4, 3}));
        // A page of no posts ends paging whatever the flag says.
        runTask(store->loadMoreMoments());
        QVERIFY(!store->momentsHasMore());
        QCOMPARE(store->momentsLastId(), std::optional<qint64>(3));
    }

    // A refused forced refresh keeps the listed posts, prefixes the server's text in errorMessage
    // and clears the loading flag. The cursor has already been reset, with hasMore back to true.
    void aFailedPageKeepsTheListAndShowsTheError() {
        auto store = f.signedIn();
        runTask(store->refreshMoments(true, false));
        const QList<qint64> shown = listedIds(store->moments());
        f.http.setReply(kFeed, Reply::failure(QStringLiteral("忙")));
        runTask(store->refreshMoments(true, true));
        QCOMPARE(store->errorMessage(), QStringLiteral("生活录加载失败：忙"));
        QCOMPARE(listedIds(store->moments()), shown);
        QVERIFY(!store->momentsLoading());
        // The failed reset already cleared the cursor.
        QCOMPARE(store->momentsLastId(), std::nullopt);
        QVERIFY(store->momentsHasMore());
    }

    // The whole feed sets a cover. A user's feed with an empty coverUrl replaces the posts but
    // leaves that cover shown.
    void aUserFeedWithoutCoverKeepsTheShownOne() {
        auto store = f.signedIn();
        f.http.setReply(
            kFeed, feedPage({post(5)}, false, {{"coverUrl", QStringLiteral("/covers/mine.jpg")}}));
        f.http.setReply(kUserFeed, feedPage({post(6)}, false, {{"coverUrl", QString()}}));
        runTask(store->refreshMoments(true, false));
        QCOMPARE(store->momentsCoverURLText(), QStringLiteral("/covers/mine.jpg"));
        store->openUserMoments(10002, std::nullopt, std::nullopt);
        runTask(store->refreshMoments(true, false));
        QCOMPARE(listedIds(store->moments()), QList<qint64>{6});
        QCOMPARE(store->momentsCoverURLText(), QStringLiteral("/covers/mine.jpg"));
    }

    // The cover changes only once the server has stored it, for the signed-in user 10001, and a
    // toast follows. A refusal keeps the previous cover and shows the server's text.
    void coverChangesAfterTheServerAgrees() {
        auto store = f.signedIn();
        QSignalSpy toast(store.get(), &AppState::toastMessageChanged);
        runTask(store->setMomentsCover(QStringLiteral("/upload/c.jpg")));
        QCOMPARE(store->momentsCoverURLText(), QStringLiteral("/upload/c.jpg"));
        QCOMPARE(f.world->feeds().cover(10001), QStringLiteral("/upload/c.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(store->toastMessage(), QStringLiteral("封面已更新"), 2000);
        f.http.setReply(kCover, Reply::failure(QStringLiteral("图片不合规")));
        runTask(store->setMomentsCover(QStringLiteral("/upload/d.jpg")));
        QCOMPARE(store->errorMessage(), QStringLiteral("图片不合规"));
        QCOMPARE(store->momentsCoverURLText(), QStringLiteral("/upload/c.jpg"));
    }

    // The like shows at once: liked is flipped and the count goes up by 1 before the task runs.
    // After the server accepts, the post's detail is fetched once and the server's record shows
    // the like.
    void aLikeShowsAtOnceAndTakesTheServersCount() {
        auto store = f.signedIn();
        runTask(store->refreshMoments(true, false));
        const MomentItem first = store->moments()->at(0);
        QVERIFY(!first.liked);
        QSignalSpy changed(store->moments(), &QAbstractItemModel::dataChanged);
        auto liking = store->toggleMomentLike(first);
        // Flipped before the server answers.
        QVERIFY(store->moments()->at(0).liked);
        QCOMPARE(store->moments()->at(0).likeCount, first.likeCount + 1);
        runTask(std::move(liking));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kDetail), 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(f.world->feeds().momentLikedBy(first.id, 10001), 3000);
        QVERIFY(store->moments()->at(0).liked);
        // The first dataChanged is the optimistic flip. It names exactly the liked, like-count and
        // moment roles.
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
                 (QList<int>{MomentListModel::LikedRole, MomentListModel::LikeCountRole,
                             MomentListModel::MomentRole}));
        runTask(store->commentMoment(first.id, QStringLiteral("好"), {}, {}, {}));
        QCOMPARE(f.world->feeds().commentCount(first.id), 1);
        QCOMPARE(store->moments()->at(0).comments.size(), 1);
    }

    // Liking 4 shows 5. Unliking at 0 shows 0, because the count does not go below zero. A refusal
    // restores the original values in both cases.
    void aRefusedLikeIsUndone_data() {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("shownLikes");
        QTest::newRow("like") << qint64(4) << false << qint64(5);
        QTest::newRow("unlike at zero") << qint64(0) << true << qint64(0);
    }

    void aRefusedLikeIsUndone() {
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(qint64, shownLikes);
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({post(5, likes, liked, 2)}));
        f.http.setReply(kLike, Reply::failure(QStringLiteral("点赞失败")));
        runTask(store->refreshMoments(true, false));
        auto liking = store->toggleMomentLike(store->moments()->at(0));
        QCOMPARE(store->moments()->at(0).liked, !liked);
        QCOMPARE(store->moments()->at(0).likeCount, shownLikes);
        runTask(std::move(liking));
        QCOMPARE(store->moments()->at(0).liked, liked);
        QCOMPARE(store->moments()->at(0).likeCount, likes);
        QCOMPARE(store->errorMessage(), QStringLiteral("点赞失败"));
        // A refused like fetches no detail.
        QCOMPARE(f.http.callCount(kDetail), 0);
    }

    // Post 4 (3 likes, row 1) is liked while its refusal is held for 300 ms. A forced refresh then
    // moves post 4 to row 3, with 7 likes and one comment. The rollback finds it by id and
    // restores liked false with 3 likes, keeps the refreshed comments, and leaves post 8, now in
    // row 1, unchanged.
    void aRefusedLikeFindsItsPostAfterARefreshMovedIt() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({post(5), post(4, 3), post(3)}),
                                  feedPage({post(9), post(8), post(5), post(4, 7, false, 1)})});
        f.http.setReply(kLike, Reply::failure(QStringLiteral("点赞失败")));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->refreshMoments(true, false));
        auto liking = store->toggleMomentLike(store->moments()->at(1));
        runTask(store->refreshMoments(true, true));
        QCOMPARE(listedIds(store->moments()), (QList<qint64>{9, 8, 5, 4}));
        runTask(std::move(liking));
        // Found again by id: the post now in row 3 gets its old like state,
        // the post now in its old row is untouched.
        QCOMPARE(store->moments()->at(3).likeCount, 3);
        QVERIFY(!store->moments()->at(3).liked);
        QCOMPARE(store->moments()->at(3).comments.size(), 1);
        QCOMPARE(store->moments()->at(1).likeCount, 0);
        QCOMPARE(store->errorMessage(), QStringLiteral("点赞失败"));
    }

    // If the liked post has gone by the time the refusal arrives, the rollback changes no row and
    // only sets the error.
    void aRefusedLikeOfAPostGoneMeanwhileOnlyShowsTheError() {
        auto store = f.signedIn();
        f.http.setReplies(kFeed, {feedPage({post(5)}), feedPage({post(6)})});
        f.http.setReply(kLike, Reply::failure(QStringLiteral("点赞失败")));
        f.http.delayNth(kLike, 1, 300);
        runTask(store->refreshMoments(true, false));
        auto liking = store->toggleMomentLike(store->moments()->at(0));
        runTask(store->refreshMoments(true, true));
        const MomentItem shown = store->moments()->at(0);
        runTask(std::move(liking));
        QCOMPARE(store->moments()->at(0), shown);
        QCOMPARE(store->errorMessage(), QStringLiteral("点赞失败"));
    }

    // A post that is not in the list is rejected before any like request is sent.
    void likingAPostNotListedSendsNothing() {
        auto store = f.signedIn();
        MomentItem ghost;
        ghost.id = 4242;
        runTask(store->toggleMomentLike(ghost));
        QCOMPARE(store->errorMessage(), QStringLiteral("动态不存在"));
        QCOMPARE(f.http.callCount(kLike), 0);
    }

    // The post lists 7 comments but declares 5. After adding one, there are 8 comments and
    // commentCount is max(5 + 1, 8) = 8. The new comment takes the fixture clock in milliseconds
    // as its id and has no text when the text is empty. It is attributed to the signed-in user and
    // carries the reply target. Success clears the earlier error. A refusal appends nothing.
    void aCommentIsAppendedOnceTheServerTakesIt() {
        auto store = f.signedIn();
        f.http.setReply(kFeed, feedPage({post(5, 0, false, 7, 5)}));
        f.http.setReply(kComment, Reply::success());
        runTask(store->refreshMoments(true, false));
        store->setErrorMessage(QStringLiteral("旧的提示"));
        runTask(store->commentMoment(5, QString(), {QStringLiteral("/img/a.jpg")}, 10002,
                                     QStringLiteral("李雷")));
        QVERIFY(store->errorMessage().isEmpty());
        const MomentItem item = store->moments()->at(0);
        QCOMPARE(item.comments.size(), 8);
        QCOMPARE(item.commentCount, 8); // max(5 + 1, 8)
        const MomentComment& added = item.comments.last();
        QCOMPARE(added.id, f.clock.toMSecsSinceEpoch());
        QCOMPARE(added.text, std::nullopt);
        QCOMPARE(added.imagePaths, QStringList{"/img/a.jpg"});
        QCOMPARE(added.uid, std::optional<qint64>(10001));
        QCOMPARE(added.nick, std::optional<QString>("演示用户"));
        QCOMPARE(added.replyUid, std::optional<qint64>(10002));
        QCOMPARE(added.replyNick, std::optional<QString>("李雷"));
        QCOMPARE(added.createTime, std::nullopt);

        f.http.setReply(kComment, Reply::failure(QStringLiteral("评论失败")));
        runTask(store->commentMoment(5, QStringLiteral("再来"), {}, {}, {}));
        QCOMPARE(store->errorMessage(), QStringLiteral("评论失败"));
        QCOMPARE(store->moments()->at(0).comments.size(), 8);
    }

    // makeStore is used without signing in, so the comment gets the fallback nick and no uid.
    // commentCount becomes max(0 + 1, 1) = 1.
    void aCommentWithoutSignedInUserIsByMe() {
        auto store = f.makeStore();
        f.http.setReply(kFeed, feedPage({post(5)}));
        f.http.setReply(kComment, Reply::success());
        runTask(store->refreshMoments(true, false));
        runTask(store->commentMoment(5, QStringLiteral("好"), {}, {}, {}));
        const MomentComment& added = store->moments()->at(0).comments.last();
        QCOMPARE(added.nick, std::optional<QString>("我"));
        QCOMPARE(added.uid, std::nullopt);
        QCOMPARE(added.text, std::optional<QString>("好"));
        QCOMPARE(store->moments()->at(0).commentCount, 1);
    }

    // The first whole-feed load is held for 300 ms while the focus switches to a user. The second
    // refresh is skipped because a load is still running. The held page belongs to the old focus,
    // so it is dropped and the list stays empty. Nothing counts as loaded, so the user's feed is
    // not throttled afterwards.
    void aPageForAFocusNoLongerShownIsDropped() {
        auto store = f.signedIn();
        f.http.delayNth(kFeed, 1, 300);
        auto loading = store->refreshMoments(true, false);
        QVERIFY(store->momentsLoading());
        store->openUserMoments(10002, std::nullopt, std::nullopt);
        runTask(store->refreshMoments(true, false)); // dropped: a load is running
        runTask(std::move(loading));
        QVERIFY(store->moments()->isEmpty());
        QVERIFY(!store->momentsLoading());
        // Nothing was recorded as loaded: the user's posts load now.
        runTask(store->refreshMoments(true, false));
        QCOMPARE(f.http.callCount(kUserFeed), 1);
        QVERIFY(!store->moments()->isEmpty());
    }

    // Logout clears the posts, focus, cover and cursor, and resets hasMore to true. The loading
    // flag stays set until the running load finishes, clears the flag itself and drops its page.
    void logoutResetsTheFeedAndDropsAPageOnItsWay() {
        auto store = f.signedIn();
        runTask(store->setMomentsCover(QStringLiteral("/c.jpg")));
        runTask(store->refreshMoments(true, false));
        store->openUserMoments(10002, QStringLiteral("李雷"), std::nullopt);
        f.http.delayNth(kUserFeed, 1, 300);
        auto loading = store->refreshMoments(true, false);
        runTask(store->logout());
        QVERIFY(store->moments()->isEmpty());
        QCOMPARE(store->momentsFocusUid(), std::nullopt);
        QCOMPARE(store->momentsCoverURL(), std::nullopt);
        QCOMPARE(store->momentsLastId(), std::nullopt);
        QVERIFY(store->momentsHasMore());
        QVERIFY(store->momentsLoading()); // the running load clears it itself
        runTask(std::move(loading));
        QVERIFY(!store->momentsLoading());
        QVERIFY(store->moments()->isEmpty());
    }
};

QTEST_MAIN(TestAppStateMoments)
#include "test_app_state_moments.moc"
