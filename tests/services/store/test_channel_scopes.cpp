// The channels sheets' scopes against the demo world: the player's comments
// and likes, publishing (the steps, the exact request, failures, a sheet
// closed mid-upload, a video of hundreds of megabytes streamed) and the
// interaction notices (kinds, the cursor, late answers).

#include "fakezorq/demo_feeds.h"
#include "fakezorq/demo_uploads.h"
#include "services/store/account_store.h"
#include "services/store/channels/channel_notify_state.h"
#include "services/store/channels/channel_player_state.h"
#include "services/store/channels/channel_publish_state.h"
#include "services/store/feed_store.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/test_classes.h"

#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace channel_scopes {

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoFeeds;
using fakezorq::DemoUploads;
using fakezorq::Reply;

namespace {

// Each path below is a key into the fake HTTP layer, which records the requests made to it and
// answers them. The tests count calls and compare queries and bodies byte for byte, so a constant
// that differs from the path the store requests makes its checks read zero calls.
const QString kChannelCommentList = QStringLiteral("/myzorq/channels/commentList.zorq_x");
const QString kChannelCommentAdd = QStringLiteral("/myzorq/channels/commentAdd.zorq_x");
const QString kChannelPublish = QStringLiteral("/myzorq/channels/publish.zorq_x");
const QString kChannelNotify = QStringLiteral("/myzorq/channels/notifyList.zorq_x");
// The upload path comes from the demo upload server's own constant, so the tests and that server
// always agree on it.
const QString kChannelUpload = QString::fromLatin1(DemoUploads::kPath);
const QString kChannelLike = QStringLiteral("/myzorq/channels/like.zorq_x");
// The newest demo video, which has three comments.
constexpr qint64 kNewestVideo = DemoFeeds::kFirstVideoId + DemoFeeds::kVideoCount - 1;

// Writes the bytes to a file in the test's temporary directory and returns the file's full path.
// If the file cannot be opened it returns an empty string, and as a video path an empty string
// leaves canPublish false.
QString writeChannelFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return file.fileName();
}

} // namespace

class TestChannelPlayerState : public QObject {
    Q_OBJECT
    StoreFixture f;

    // Copies row `row` of the channels feed as the last refreshChannels loaded it. After a refresh
    // from the start, row 0 is kNewestVideo.
    ChannelVideo listed(AppState& store, int row) { return store.feeds()->channels()->at(row); }

private Q_SLOTS:
    // The fake world starts once for the class. init resets it before each test, so call counts,
    // scripted replies and delays from one test do not reach the next.
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // The first load asks for page 1 with 20 comments per page. Sending a comment trims the draft,
    // posts it, clears the draft and appends the comment to the player's list, so the list goes
    // from 3 to 4. The feed row keeps its own count until the feed reloads.
    void firstPageThenPostAndReload() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        // The player is made a child of `owner`, so it is deleted when the test returns.
        QObject owner;
        auto* player = store->feeds()->makeChannelPlayer(listed(*store, 0), &owner);
        QCOMPARE(player->video().id, kNewestVideo);
        runTask(player->loadComments());
        QCOMPARE(player->comments().size(), 3);
        // The comparison is exact, so the key order and both `page` and `pageNumber` are part of
        // the expected request.
        QCOMPARE(f.http.requests(kChannelCommentList).first().query,
                 QByteArray("page=1&pageNumber=1&pageSize=20&videoId=") +
                     QByteArray::number(kNewestVideo));

        // The surrounding spaces are trimmed before sending, so the body holds only the two
        // characters, percent-encoded as UTF-8.
        player->setDraft(QStringLiteral("  好看  "));
        QVERIFY(player->canSend());
        runTask(player->sendComment());
        QCOMPARE(f.http.requests(kChannelCommentAdd).first().body,
                 QByteArray("text=%E5%A5%BD%E7%9C%8B&videoId=") + QByteArray::number(kNewestVideo));
        QCOMPARE(player->draft(), QString());
        QCOMPARE(player->comments().size(), 4);
        QCOMPARE(player->comments().last().text, std::optional<QString>(QStringLiteral("好看")));
        QVERIFY(!player->commentBusy());
        // The feed's comment count is the server's business.
        QCOMPARE(store->feeds()->channels()->at(0).commentCount, 3);
    }

    // Return pressed again while the first post runs posts nothing more.
    void aSecondSendWhilePostingDoesNothing() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        QObject owner;
        auto* player = store->feeds()->makeChannelPlayer(listed(*store, 0), &owner);
        // The first commentAdd answer is held back, so the second send below happens while the
        // first post is still in flight.
        f.http.delayNth(kChannelCommentAdd, 1, 300);
        player->setDraft(QStringLiteral("一次"));
        // The task is kept but not run yet, so the post is still pending when commentBusy and
        // canSend are checked.
        auto first = player->sendComment();
        QVERIFY(player->commentBusy());
        QVERIFY(!player->canSend());
        // This second send must finish at once without a request, because commentBusy is still
        // set.
        runTask(player->sendComment());
        runTask(std::move(first));
        QCOMPARE(f.http.callCount(kChannelCommentAdd), 1);
        // Four means the three demo comments plus exactly one post.
        QCOMPARE(f.world->feeds().videoCommentCount(kNewestVideo), 4);
    }

    void blankInputAndFailures() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        QObject owner;
        auto* player = store->feeds()->makeChannelPlayer(listed(*store, 0), &owner);
        // A draft made only of whitespace counts as blank, so canSend is false and sendComment
        // returns without a request.
        player->setDraft(QStringLiteral(" \n "));
        QVERIFY(!player->canSend());
        runTask(player->sendComment());
        QCOMPARE(f.http.callCount(kChannelCommentAdd), 0);

        runTask(player->loadComments());
        // A failed post keeps the draft for a retry, reports the server's text through the
        // account's error message, leaves the list at 3 and clears commentBusy.
        f.http.setReply(kChannelCommentAdd, Reply::failure(QStringLiteral("评论失败")));
        player->setDraft(QStringLiteral("留着"));
        runTask(player->sendComment());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("评论失败"));
        QCOMPARE(player->draft(), QStringLiteral("留着"));
        QCOMPARE(player->comments().size(), 3);
        QVERIFY(!player->commentBusy());

        // The error is cleared first, so the next check can only match the text of the list
        // failure.
        store->account()->setErrorMessage(QString());
        f.http.setReply(kChannelCommentList, Reply::failure(QStringLiteral("列表失败")));
        f.http.setReply(QStringLiteral("/myzorq/channels/commentList.zorq_x"),
                        Reply::failure(QStringLiteral("列表失败")));
        // A failed reload keeps the three comments already loaded instead of emptying the list.
        runTask(player->loadComments());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("列表失败"));
        QCOMPARE(player->comments().size(), 3);
    }

    // A sheet closed while its post runs: the post still reaches the server,
    // and nothing touches the gone scope.
    void closingWhilePostingIsSafe() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        // The owner is on the heap so that it can be destroyed while the post is still running.
        auto owner = std::make_unique<QObject>();
        auto* player = store->feeds()->makeChannelPlayer(listed(*store, 0), owner.get());
        f.http.delayNth(kChannelCommentAdd, 1, 200);
        player->setDraft(QStringLiteral("走了"));
        auto posting = player->sendComment();
        // Destroying the owner deletes the player, its child, while the send task is pending. The
        // task must still run to its end.
        owner.reset();
        runTask(std::move(posting));
        // Four comments in the world means the post reached the server after its sheet was gone.
        QCOMPARE(f.world->feeds().videoCommentCount(kNewestVideo), 4);
    }

    // Two presses come back to back while the first like is delayed. The second press is ignored
    // because likeBusy is set. The liked flag turns on before the answer arrives, and once it does
    // the feed's row 1 is liked as well.
    void likeIgnoresAPressWhileOneRunsAndFollowsTheLiveRow() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        QObject owner;
        auto* player = store->feeds()->makeChannelPlayer(listed(*store, 1), &owner);
        QSignalSpy live(player, &ChannelPlayerState::liveChanged);
        f.http.delayNth(kChannelLike, 1, 200);
        player->like();
        player->like();
        QVERIFY(player->likeBusy());
        QVERIFY(player->live().liked);
        // Only at least one liveChanged is required; the exact number of emissions is not fixed.
        QVERIFY(live.count() >= 1);
        // QTRY polls, letting the event loop deliver the delayed answer, for up to 15000.
        QTRY_VERIFY_WITH_TIMEOUT(!player->likeBusy(), 15000);
        QCOMPARE(f.http.callCount(kChannelLike), 1);
        QVERIFY(store->feeds()->channels()->at(1).liked);
    }

    // A player for a video that is not in the feed, with id 99. It falls back to the generic title
    // and plays the video's own URL. It shows the follow button only when a uid is set and that
    // uid is not the signed-in user's, which is 10001.
    void liveCopyAddressAndFollowButton() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        QObject owner;
        ChannelVideo gone;
        gone.id = 99;
        gone.videoURL = QStringLiteral("http://example.com/v.mp4");
        // No uid is set on this video, so no follow button is shown.
        auto* ghost = store->feeds()->makeChannelPlayer(gone, &owner);
        QCOMPARE(ghost->titleText(), QStringLiteral("视频播放"));
        QCOMPARE(ghost->playbackURL(), std::optional<QUrl>(QUrl(*gone.videoURL)));
        QVERIFY(!ghost->showsFollow());
        gone.uid = 10001; // the user's own
        QVERIFY(!store->feeds()->makeChannelPlayer(gone, &owner)->showsFollow());
        gone.uid = 10002;
        QVERIFY(store->feeds()->makeChannelPlayer(gone, &owner)->showsFollow());
        // Without a video URL the player has nothing to play, so playbackURL is nullopt.
        gone.videoURL.reset();
        QCOMPARE(store->feeds()->makeChannelPlayer(gone, &owner)->playbackURL(), std::nullopt);
    }
};

class TestChannelPublishState : public QObject {
    Q_OBJECT
    StoreFixture f;
    // All tests of the class share this one directory, so a later write of the same file name
    // replaces the earlier file.
    QTemporaryDir m_dir;

    // Returns the form fields of the most recent publish the fake world received, keyed by field
    // name.
    QMap<QString, QString> lastPublish() const { return f.world->feeds().publishes().last(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Both conditions are needed: a video path and a title that is not blank after trimming.
    // Clearing the path alone turns canPublish off again.
    void canPublishNeedsAVideoAndATitle() {
        auto store = f.signedIn();
        QObject owner;
        auto* publish = store->feeds()->makeChannelPublish(&owner);
        publish->setVideoPath(writeChannelFile(m_dir, QStringLiteral("a.mp4"), "v"));
        publish->setTitle(QStringLiteral("   "));
        QVERIFY(!publish->canPublish());
        publish->setTitle(QStringLiteral("Trip"));
        QVERIFY(publish->canPublish());
        publish->setVideoPath(QString());
        QVERIFY(!publish->canPublish());
    }

    // Each row lists the distinct statuses a publish passes through, in order. The cover step
    // appears only when a cover file is set.
    void stepsAndExactFields_data() {
        QTest::addColumn<bool>("withCover");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("no cover") << false
                                  << QStringList{QStringLiteral("上传视频…"),
                                                 QStringLiteral("发布中…")};
        QTest::newRow("cover") << true
                               << QStringList{QStringLiteral("上传视频…"),
                                              QStringLiteral("上传封面…"),
                                              QStringLiteral("发布中…")};
    }

    void stepsAndExactFields() {
        QFETCH(bool, withCover);
        QFETCH(QStringList, statuses);
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        QObject owner;
        auto* publish = store->feeds()->makeChannelPublish(&owner);
        publish->setVideoPath(
            writeChannelFile(m_dir, QStringLiteral("trip.mp4"), QByteArray(70000, 'v')));
        if (withCover)
            publish->setCoverPath(
                writeChannelFile(m_dir, QStringLiteral("c.jpg"), QByteArray(900, 'c')));
        publish->setTitle(QStringLiteral("  Trip \n"));
        publish->setText(QStringLiteral("   "));
        QStringList seen;
        // Records each non-empty status when it first differs from the previous one. A status
        // repeated by further changed signals is dropped, so `seen` holds the steps rather than
        // the emissions.
        connect(publish, &ChannelPublishState::changed, this, [&] {
            if (publish->status().isEmpty()) return;
            if (seen.isEmpty() || seen.last() != publish->status()) seen << publish->status();
        });
        QSignalSpy published(publish, &ChannelPublishState::published);
        runTask(publish->publish());
        QCOMPARE(seen, statuses);
        QCOMPARE(published.count(), 1);
        QVERIFY(!publish->publishing());

        // The fake upload server's log of uploads: the video comes first and the cover, if any,
        // comes second.
        const QList<DemoUploads::Upload>& uploads = f.world->uploads().uploads();
        QCOMPARE(uploads.size(), withCover ? 2 : 1);
        QCOMPARE(uploads.first().fileName, QStringLiteral("trip.mp4"));
        QCOMPARE(uploads.first().size, 70000);
        const QMap<QString, QString> fields = lastPublish();
        // QMap keeps its keys sorted, so this checks the exact set of fields. coverUrl is sent
        // even without a cover, and then it is empty.
        QCOMPARE(fields.keys(),
                 (QStringList{"aspectRatio", "coverUrl", "text", "title", "videoUrl"}));
        QCOMPARE(fields.value("aspectRatio"), QStringLiteral("1"));
        QCOMPARE(fields.value("title"), QStringLiteral("Trip"));
        // A text made only of spaces is sent empty.
        QCOMPARE(fields.value("text"), QString());
        // The video field carries the address the upload server returned for the video.
        QCOMPARE(fields.value("videoUrl"), uploads.first().url);
        QCOMPARE(fields.value("coverUrl"), withCover ? uploads.last().url : QString());
        // The feed was reloaded from the start and shows the new video first.
        QCOMPARE(store->feeds()->channels()->at(0).title, std::optional<QString>("Trip"));
        // The reloaded feed's first row has a cover address only when a cover was uploaded.
        QCOMPARE(store->feeds()->channels()->at(0).coverURL.has_value(), withCover);
    }

    // A title with nothing to trim shares its text with the trimmed copy
    // sent: the publish must leave the scope's own title whole.
    void aTitleWithNothingToTrimSurvivesThePublish() {
        // The title is assembled at run time rather than taken from a literal. After the publish
        // and the scope's deletion, the local copy must still read "Trip7".
        auto store = f.signedIn();
        auto owner = std::make_unique<QObject>();
        auto* publish = store->feeds()->makeChannelPublish(owner.get());
        publish->setVideoPath(writeChannelFile(m_dir, QStringLiteral("t.mp4"), "v"));
        const QString title = QString::fromUtf8("Trip") + QString::number(7);
        publish->setTitle(title);
        publish->setText(QString::fromUtf8("plain"));
        runTask(publish->publish());
        QCOMPARE(f.world->feeds().publishes().size(), 1);
        QCOMPARE(publish->title(), QStringLiteral("Trip7"));
        QCOMPARE(publish->text(), QStringLiteral("plain"));
        owner.reset(); // the scope goes, its texts with it
        QCOMPARE(title, QStringLiteral("Trip7"));
    }

    // Each row makes one of the two steps fail: the file upload or the final publish request.
    void aFailureKeepsTheFilesAndTellsTheUser_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("upload") << kChannelUpload;
        QTest::newRow("publish") << kChannelPublish;
    }

    // Whichever step fails, the server's text becomes both the status and the account's error
    // message. The video path is kept, and publishing is cleared, so canPublish is true again for
    // a retry.
    void aFailureKeepsTheFilesAndTellsTheUser() {
        QFETCH(QString, failing);
        auto store = f.signedIn();
        QObject owner;
        auto* publish = store->feeds()->makeChannelPublish(&owner);
        const QString video = writeChannelFile(m_dir, QStringLiteral("v.mp4"), "video");
        publish->setVideoPath(video);
        publish->setTitle(QStringLiteral("T"));
        f.http.setReply(failing, Reply::failure(QStringLiteral("服务器拒绝")));
        QSignalSpy published(publish, &ChannelPublishState::published);
        runTask(publish->publish());
        QCOMPARE(published.count(), 0);
        QCOMPARE(publish->status(), QStringLiteral("服务器拒绝"));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("服务器拒绝"));
        QCOMPARE(publish->videoPath(), video);
        QVERIFY(!publish->publishing());
        QVERIFY(publish->canPublish());
    }

    void anUnreadableFileFailsBeforeAnyUpload() {
        auto store = f.signedIn();
        QObject owner;
        auto* publish = store->feeds()->makeChannelPublish(&owner);
        // The default file check is replaced by one that always returns this message. A non-empty
        // result stops the publish with that message as its status, before any upload.
        publish->setReadCheck([](QString) -> QCoro::Task<QString> {
            co_return QStringLiteral("无法读取文件“v.mp4”：文件不存在");
        });
        // This path points into the directory, but no file is ever written there.
        publish->setVideoPath(m_dir.filePath(QStringLiteral("v.mp4")));
        publish->setTitle(QStringLiteral("T"));
        runTask(publish->publish());
        QCOMPARE(publish->status(), QStringLiteral("无法读取文件“v.mp4”：文件不存在"));
        QCOMPARE(f.http.callCount(kChannelUpload), 0);
    }

    // The sheet closes while the video uploads: the publish goes on to its
    // end, the feed reloads, and then the scope goes away.
    void closingMidUploadStillPublishes() {
        auto store = f.signedIn();
        auto owner = std::make_unique<QObject>();
        // QPointer becomes null when the scope is deleted, so the test can watch for that without
        // holding a dangling pointer.
        QPointer<ChannelPublishState> publish = store->feeds()->makeChannelPublish(owner.get());
        publish->setVideoPath(
            writeChannelFile(m_dir, QStringLiteral("late.mp4"), QByteArray(5000, 'x')));
        publish->setTitle(QStringLiteral("晚到"));
        f.http.delayNth(kChannelUpload, 1, 300);
        auto running = publish->publish();
        // The owner is gone, yet the scope is still alive because its publish is running.
        owner.reset();
        QVERIFY(publish);
        runTask(std::move(running));
        QCOMPARE(f.world->feeds().publishes().size(), 1);
        QCOMPARE(store->feeds()->channels()->at(0).title, std::optional<QString>("晚到"));
        // The scope is deleted only after the task has finished and the feed has reloaded, so the
        // test waits for the pointer to become null.
        QTRY_VERIFY_WITH_TIMEOUT(!publish, 15000);
    }

    // Several hundred megabytes go out from the disk: the upload is the file
    // byte for byte, and neither side holds it whole.
    void aHugeVideoIsStreamed() {
        auto store = f.signedIn();
        // A keep limit of 0 lets the upload server count the bytes it receives without keeping
        // them.
        f.world->uploads().setKeepLimit(0);
        QFile file(m_dir.filePath(QStringLiteral("huge.mov")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 300 × 1024 × 1024 = 314572800 bytes.
        constexpr qint64 kSize = 300LL * 1024 * 1024;
        QVERIFY(file.resize(kSize)); // sparse: no disk is spent
        file.close();
        // The server keeps nothing, so it names no address; the upload is
        // the part under test.
        QObject owner;
        auto* publish = store->feeds()->makeChannelPublish(&owner);
        publish->setVideoPath(file.fileName());
        publish->setTitle(QStringLiteral("大"));
        // A long timeout of 240000 gives the whole file time to go out.
        runTaskInLoop(publish->publish(), 240000);
        // There is exactly one upload, its size is the whole file, and it completed. Because the
        // server names no address, the publish then ends with the no-address status.
        QCOMPARE(f.world->uploads().uploads().size(), 1);
        QCOMPARE(f.world->uploads().uploads().first().size, kSize);
        QVERIFY(f.world->uploads().uploads().first().complete);
        QCOMPARE(publish->status(), QStringLiteral("上传失败：未返回文件地址"));
    }
};

class TestChannelNotifyState : public QObject {
    Q_OBJECT
    StoreFixture f;

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // The first reload sends no query and fills one page of kNoticePageSize with more available.
    // loadMore sends the last row's id as lastId and appends the next page in a single
    // rowsInserted, which reaches kNoticeCount with nothing more. Choosing kind 2 reloads with
    // type=2 as the third call. Choosing the same kind again sends nothing.
    void kindsAndCursor() {
        auto store = f.signedIn();
        QObject owner;
        auto* notify = store->feeds()->makeChannelNotify(&owner);
        runTask(notify->reload());
        QCOMPARE(notify->items()->count(), DemoFeeds::kNoticePageSize);
        QVERIFY(notify->hasMore());
        QCOMPARE(f.http.requests(kChannelNotify).last().query, QByteArray());
        // The cursor for the next page is the id of the last row now listed.
        const qint64 last = notify->items()->at(notify->items()->count() - 1).id;
        QSignalSpy inserted(notify->items(), &QAbstractItemModel::rowsInserted);
        runTask(notify->loadMore());
        QCOMPARE(f.http.requests(kChannelNotify).last().query,
                 QByteArray("lastId=") + QByteArray::number(last));
        QCOMPARE(notify->items()->count(), DemoFeeds::kNoticeCount);
        QCOMPARE(inserted.count(), 1);
        QVERIFY(!notify->hasMore());

        // setFilter starts its own reload without returning a task, so the test waits for the
        // third call and for loading to clear.
        notify->setFilter(2);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kChannelNotify), 3, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!notify->loading(), 15000);
        QCOMPARE(f.http.requests(kChannelNotify).last().query, QByteArray("type=2"));
        for (int row = 0; row < notify->items()->count(); ++row)
            QCOMPARE(notify->items()->at(row).type, 2);
        // The kind is unchanged, so no new request goes out and the count stays at 3.
        notify->setFilter(2);
        QCOMPARE(f.http.callCount(kChannelNotify), 3);
    }

    // Notices are not deduplicated: id 4 arrives on both pages and is listed twice. The cursor
    // comes from the last row, 4. A notice of type 2 gets its own title, while one without a type
    // gets the generic title.
    void aNoticeThatComesTwiceIsListedTwice() {
        auto store = f.signedIn();
        QObject owner;
        auto* notify = store->feeds()->makeChannelNotify(&owner);
        const QJsonArray page{QJsonObject{{"id", 5}, {"type", 2}}, QJsonObject{{"id", 4}}};
        // The two scripted pages are served in order, the first for reload and the second for
        // loadMore.
        f.http.setReplies(kChannelNotify,
                          {feedPage(page, true), feedPage(QJsonArray{page.last()}, false)});
        runTask(notify->reload());
        runTask(notify->loadMore());
        QCOMPARE(listedIds(notify->items()), (QList<qint64>{5, 4, 4}));
        QCOMPARE(f.http.requests(kChannelNotify).last().query, QByteArray("lastId=4"));
        QCOMPARE(notify->items()->index(0).data(ChannelNotifyListModel::TitleRole).toString(),
                 QStringLiteral("用户 赞了你的视频"));
        QCOMPARE(notify->items()->index(1).data(ChannelNotifyListModel::TitleRole).toString(),
                 QStringLiteral("用户 互动通知"));
    }

    // With no rows there is no last id to send, so loadMore makes no request.
    void loadMoreOnAnEmptyListSendsNothing() {
        auto store = f.signedIn();
        QObject owner;
        auto* notify = store->feeds()->makeChannelNotify(&owner);
        runTask(notify->loadMore());
        QCOMPARE(f.http.callCount(kChannelNotify), 0);
    }

    // The answer for the kind chosen before arrives after the one for the
    // kind chosen now: it is dropped, whichever way it went.
    void aLateAnswerForTheOldKindIsDropped_data() {
        QTest::addColumn<bool>("loadMore");
        QTest::newRow("first page") << false;
        QTest::newRow("next page") << true;
    }

    // The next notify request is delayed. The kind is then switched to 3, which sends a fresh
    // reload as request slow + 1. The test waits for that reload to finish and then lets the old
    // request end. Its answer, for the old kind, must not replace or join the type-3 rows.
    void aLateAnswerForTheOldKindIsDropped() {
        QFETCH(bool, loadMore);
        auto store = f.signedIn();
        QObject owner;
        auto* notify = store->feeds()->makeChannelNotify(&owner);
        runTask(notify->reload());
        // The count already includes the reload just above, so slow is the number of the old
        // request started next.
        const int slow = f.http.callCount(kChannelNotify) + 1;
        f.http.delayNth(kChannelNotify, slow, 400);
        auto old = loadMore ? notify->loadMore() : notify->reload();
        notify->setFilter(3);
        QTRY_VERIFY_WITH_TIMEOUT(f.http.callCount(kChannelNotify) == slow + 1 && !notify->loading(),
                                 15000);
        runTask(std::move(old));
        QVERIFY(notify->items()->count() > 0);
        for (int row = 0; row < notify->items()->count(); ++row)
            QCOMPARE(notify->items()->at(row).type, 3);
        QVERIFY(!notify->loading());
    }

    // A failed next page shows the server's text, keeps the first page, and leaves hasMore set so
    // the page can be asked for again.
    void aFailureKeepsTheList() {
        auto store = f.signedIn();
        QObject owner;
        auto* notify = store->feeds()->makeChannelNotify(&owner);
        runTask(notify->reload());
        f.http.setReply(kChannelNotify, Reply::failure(QStringLiteral("通知失败")));
        runTask(notify->loadMore());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("通知失败"));
        QCOMPARE(notify->items()->count(), DemoFeeds::kNoticePageSize);
        QVERIFY(notify->hasMore());
    }
};

} // namespace channel_scopes

// Runs all three test classes in one executable.
int main(int argc, char** argv) {
    return kivo::test::runTestClasses<channel_scopes::TestChannelPlayerState,
                                      channel_scopes::TestChannelPublishState,
                                      channel_scopes::TestChannelNotifyState>(argc, argv);
}

#include "test_channel_scopes.moc"
