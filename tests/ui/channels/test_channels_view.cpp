// The channels tab and its sheets, offscreen against the demo world: the
// feed's states, footer and feed kinds, likes from a card, one view report
// per card entering the viewport, minimising the window against leaving the
// tab, the player (missing address, a failing address, stale status events,
// minimising, full screen), the comment column, publishing and the notice
// sheet.

#include "config/app_config.h"
#include "fakezorq/demo_feeds.h"
#include "services/store/account_store.h"
#include "services/store/channels/channel_notify_state.h"
#include "services/store/channels/channel_player_state.h"
#include "services/store/channels/channel_publish_state.h"
#include "services/store/feed_store.h"
#include "settings/user_defaults.h"
#include "support/store_fixture.h"
#include "support/test_classes.h"
#include "support/unnamed_controls.h"
#include "views/channels/channel_grid_view.h"
#include "views/channels/channel_player_model.h"
#include "views/channels/channels_view.h"
#include "views/channels/delegates/channel_card_delegate.h"
#include "views/channels/sheets/channel_comment_column.h"
#include "views/channels/sheets/channel_notify_sheet.h"
#include "views/channels/sheets/channel_player_sheet.h"
#include "views/channels/sheets/channel_publish_sheet.h"
#include "views/common/segmented_control.h"
#include "views/common/video_transport_bar.h"
#include "views/official_account/mp_row_list_view.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace channels_view {

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoFeeds;
using fakezorq::Reply;

namespace {

constexpr int kChannelsWait = 15000;
// Builds the path under which the fake HTTP server records and answers calls, so "/channels/feed"
// becomes "/myzorq/channels/feed.zorq_x"; a reply or call count keyed on any other spelling would
// not match the calls the store makes.
QString channelsRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}
// Route keys shared by the tests below, so call counts, recorded requests and stubbed replies all
// name one path.
const QString kChannelsFeed = channelsRoute("/channels/feed");
const QString kChannelsLike = channelsRoute("/channels/like");
const QString kChannelsRecordView = channelsRoute("/channels/recordView");
const QString kChannelsNotify = channelsRoute("/channels/notifyList");

// A minimal feed row: the title carries the id, and the address is relative. The ids 1000 to 1199
// used by viewReportsPerEntry make every report body of that test start with "videoId=1".
QJsonObject channelVideoRow(qint64 id) {
    return QJsonObject{{"id", id},
                       {"uid", 10002},
                       {"title", QStringLiteral("视频%1").arg(id)},
                       {"videoUrl", "/v.mp4"}};
}

// Cards are painted by a delegate, not made of child widgets, so a click has to land on a
// rectangle computed in viewport coordinates.
void clickChannelsAt(QWidget* widget, const QPoint& point) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

} // namespace

// Each test signs in afresh on a fixture reset by init(). Its shown ChannelsView drives the
// store's feed loads, which the tests count through the fake server.
class TestChannelsFeed : public QObject {
    Q_OBJECT
    StoreFixture f;

    // Showing the view is what starts the first feed load; emptyAgainstLoading checks loading
    // straight after this returns. The 900x700 size fixes how many cards the grid lays out. Each
    // test declares the store before the view, so the view is destroyed first.
    std::unique_ptr<ChannelsView> shownView(AppState& store) {
        auto view = std::make_unique<ChannelsView>(*store.feeds());
        view->resize(900, 700);
        view->show();
        return view;
    }

private Q_SLOTS:
    // The fixture starts once for the whole class, and init() resets it before each test.
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // The demo world gives a first page of 20 and a second page that brings the count to
    // DemoFeeds::kVideoCount, after which the footer hides.
    void loadsPagesAndRefreshes() {
        auto store = f.signedIn();
        auto view = shownView(*store);
        QTRY_COMPARE_WITH_TIMEOUT(store->feeds()->channels()->count(), 20, kChannelsWait);
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading(), kChannelsWait);
        QVERIFY(!view->showsEmptyState());
        QVERIFY(view->loadMoreButton()->isVisible());
        QCOMPARE(view->loadMoreButton()->text(), QStringLiteral("加载更多"));
        QVERIFY(unnamedControls(view.get()).isEmpty());

        // The button goes disabled and changes its text at once on the click, before any reply
        // arrives.
        view->loadMoreButton()->click();
        QVERIFY(!view->loadMoreButton()->isEnabled());
        QCOMPARE(view->loadMoreButton()->text(), QStringLiteral("加载中…"));
        QTRY_COMPARE_WITH_TIMEOUT(store->feeds()->channels()->count(), DemoFeeds::kVideoCount,
                                  kChannelsWait);
        QTRY_VERIFY_WITH_TIMEOUT(!view->loadMoreButton()->isVisible(), kChannelsWait);

        // Shown again within the throttle: nothing is asked; refresh asks.
        view->hide();
        view->show();
        // Two calls: the first page and the load-more page. A third would mean the re-show ignored
        // the throttle.
        QCOMPARE(f.http.callCount(kChannelsFeed), 2);
        view->refreshButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kChannelsFeed), 3, kChannelsWait);
        // Refresh replaces the list with the first page, so the count drops from kVideoCount back
        // to 20.
        QTRY_COMPARE_WITH_TIMEOUT(store->feeds()->channels()->count(), 20, kChannelsWait);
    }

    void emptyAgainstLoading() {
        auto store = f.signedIn();
        // An empty page, held back 300 ms, keeps the loading state visible long enough for the
        // spinner to be checked before the empty state takes over.
        f.http.setReply(kChannelsFeed, feedPage({}, false));
        f.http.delayNth(kChannelsFeed, 1, 300);
        auto view = shownView(*store);
        QVERIFY(store->feeds()->channelsLoading());
        QVERIFY(!view->showsEmptyState());
        QVERIFY(view->spinner()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(view->showsEmptyState(), kChannelsWait);
        QVERIFY(!view->spinner()->isVisible());
        // With the one-row page the list is no longer empty, and the load-more footer stays
        // hidden.
        f.http.setReply(kChannelsFeed, feedPage({channelVideoRow(5)}, false));
        view->reloadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(store->feeds()->channels()->count() == 1 &&
                                     !store->feeds()->channelsLoading(),
                                 kChannelsWait);
        QVERIFY(!view->showsEmptyState());
        QVERIFY(!view->loadMoreButton()->isVisible());
    }

    // The chosen feed kind lives in the store. Clicking the segment already chosen asks nothing,
    // which is why the count stays at 2. A second view built on the same feeds opens on kind 2.
    void feedKindsAndTheControlFollowTheStore() {
        auto store = f.signedIn();
        auto view = shownView(*store);
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading(), kChannelsWait);
        view->feedControl()->segment(2)->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kChannelsFeed), 2, kChannelsWait);
        // The request carries the kind and a page size of 20.
        QCOMPARE(f.http.requests(kChannelsFeed).last().query, QByteArray("feedType=2&pageSize=20"));
        view->feedControl()->segment(2)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading(), kChannelsWait);
        QCOMPARE(f.http.callCount(kChannelsFeed), 2);
        // A new tab view starts on the feed the store holds.
        ChannelsView again(*store->feeds());
        QCOMPARE(again.feedControl()->currentIndex(), 2);
    }

    // A kind chosen while a page loads is loaded once that load ends, and
    // the control and the grid agree.
    void aKindChosenMidLoadIsLoadedAfter() {
        // The first load is held back 400 ms, so kind 1 is picked while it runs. The pick must not
        // be lost: it is loaded once the first load ends, as the second call with feedType=1.
        auto store = f.signedIn();
        f.http.delayNth(kChannelsFeed, 1, 400);
        auto view = shownView(*store);
        QVERIFY(store->feeds()->channelsLoading());
        view->feedControl()->segment(1)->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kChannelsFeed), 2, kChannelsWait);
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading(), kChannelsWait);
        QCOMPARE(f.http.requests(kChannelsFeed).last().query, QByteArray("feedType=1&pageSize=20"));
        QCOMPARE(view->feedControl()->currentIndex(), 1);
        // Nobody is followed yet: the following feed is empty.
        QVERIFY(view->showsEmptyState());
    }

    // The like is optimistic: the flag and the count change on the click, before the reply. When
    // the server fails, the change is undone once the failure comes back, and the failure text
    // lands on the account store.
    void aCardLikesAndRollsBack() {
        auto store = f.signedIn();
        auto view = shownView(*store);
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading(), kChannelsWait);
        ChannelGridView* grid = view->grid();
        const QModelIndex first = store->feeds()->channels()->index(0);
        const QRect card = grid->visualRect(first);
        // The delegate computes the like button's rectangle from the card's rectangle, so the
        // click hits the painted heart.
        const QRect like = grid->cardDelegate()->likeRect(card, first);
        const qint64 likes = store->feeds()->channels()->at(0).likeCount;
        clickChannelsAt(grid->viewport(), like.center());
        QVERIFY(store->feeds()->channels()->at(0).liked);
        QCOMPARE(store->feeds()->channels()->at(0).likeCount, likes + 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kChannelsLike), 1, kChannelsWait);

        f.http.setReply(kChannelsLike, Reply::failure(QStringLiteral("点赞失败")));
        // The same failure is also set under the path without the suffix, so the failure is
        // answered whichever form the like call takes.
        f.http.setReply(QStringLiteral("/myzorq/channels/like"),
                        Reply::failure(QStringLiteral("点赞失败")));
        // Here the card is liked, so this click unlikes at once. The awaited failure turns it back
        // to liked.
        clickChannelsAt(grid->viewport(), like.center());
        QVERIFY(!store->feeds()->channels()->at(0).liked);
        QTRY_VERIFY_WITH_TIMEOUT(store->feeds()->channels()->at(0).liked, kChannelsWait);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("点赞失败"));
    }

    // The player factory is swapped for one that records the video id and returns an empty dialog,
    // so no real player is built. Clicking card 1's cover must open a sheet for exactly that
    // video.
    void theCoverPlays() {
        auto store = f.signedIn();
        auto view = shownView(*store);
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading(), kChannelsWait);
        QList<qint64> played;
        view->setPlayerFactory([&played](FeedStore&, const ChannelVideo& video, QWidget* parent) {
            played << video.id;
            return new QDialog(parent);
        });
        const QRect card = view->grid()->visualRect(store->feeds()->channels()->index(1));
        clickChannelsAt(view->grid()->viewport(), ChannelCardDelegate::coverRect(card).center());
        QCOMPARE(played, (QList<qint64>{store->feeds()->channels()->at(1).id}));
        QVERIFY(view->presentedSheet());
        // Also checks the delegate's fallback title for an empty one.
        QCOMPARE(ChannelCardDelegate::titleText(QString()), QStringLiteral("未命名视频"));
    }

    // Minimising and restoring the window is no entry to the tab: past the
    // refresh throttle nothing is asked and no card reports a view again.
    // Leaving the tab and coming back does both.
    void minimisingIsNoEntry() {
        // Moving the fixture clock an hour on puts the refresh throttle behind. Any request that
        // follows comes from the way the view treats entry, not from the throttle.
        auto store = f.signedIn();
        auto view = shownView(*store);
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading() &&
                                     store->feeds()->channels()->count() > 0,
                                 kChannelsWait);
        QSignalSpy entered(view->grid(), &ChannelGridView::cardsEntered);
        f.clock = f.clock.addSecs(3600);

        // A minimise and restore must neither emit cardsEntered nor start a load.
        view->showMinimized();
        QVERIFY(view->isMinimized());
        view->showNormal();
        QCOMPARE(entered.count(), 0);
        QVERIFY(!store->feeds()->channelsLoading());

        // Hiding and showing counts as leaving the tab and coming back: it loads again and reports
        // the visible cards once.
        view->hide();
        view->show();
        QVERIFY(store->feeds()->channelsLoading());
        QCOMPARE(entered.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!store->feeds()->channelsLoading(), kChannelsWait);
    }

    // 200 cards: each card entering the viewport reports one view, again
    // after it left and came back; repaints report nothing.
    void viewReportsPerEntry() {
        // With 200 cards, only part of the grid fits in 900x700, so scrolling makes cards enter
        // and leave the viewport.
        auto store = f.signedIn();
        QJsonArray rows;
        for (int i = 0; i < 200; ++i)
            rows.append(channelVideoRow(1000 + i));
        f.http.setReply(kChannelsFeed, feedPage(rows, false));
        auto view = shownView(*store);
        QTRY_COMPARE_WITH_TIMEOUT(store->feeds()->channels()->count(), 200, kChannelsWait);
        ChannelGridView* grid = view->grid();
        QSignalSpy entered(grid, &ChannelGridView::cardsEntered);
        // visibleRows gives the first and last visible row indices. If rows 0 to 7 show, last is 7
        // and 8 reports are expected.
        const auto [first, last] = grid->visibleRows();
        QVERIFY(first == 0 && last > 0);
        // Only this grid's videos count: a report of an earlier test may
        // still be on its way.
        const auto reports = [this] {
            int count = 0;
            for (const auto& request : f.http.requests(kChannelsRecordView))
                count += request.body.startsWith("videoId=1") ? 1 : 0;
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(reports(), last + 1, kChannelsWait);
        // A repaint and a recheck of the same visible cards must not count as entries.
        grid->viewport()->repaint();
        grid->updateVisibleCards();
        QCOMPARE(entered.count(), 0);

        QScrollBar* bar = grid->verticalScrollBar();
        // Small steps keep every card in view at some position. A step larger than a card plus the
        // viewport could skip cards, leaving perVideo under 200.
        for (int step = 0; step <= bar->maximum(); step += 37)
            bar->setValue(step);
        // The loop stops short of the maximum when it is not a multiple of 37; this reaches the
        // last cards. The jump straight back to 0 brings the first screen back in.
        bar->setValue(bar->maximum());
        bar->setValue(0);
        // Worked through: the first screen gives last+1 reports, the way down gives 200-(last+1)
        // more, and the return to the top gives last+1 again. That is 200+last+1 in all.
        QTRY_COMPARE_WITH_TIMEOUT(reports(), 200 + last + 1, kChannelsWait);
        QMap<QByteArray, int> perVideo;
        for (const auto& request : f.http.requests(kChannelsRecordView))
            if (request.body.startsWith("videoId=1")) ++perVideo[request.body];

        // Every card once on the way down; those on the first screen once more.
        QCOMPARE(perVideo.size(), 200);
        // Card 1000 is on the first screen both times. Card 1199 is only seen near the bottom.
        QCOMPARE(perVideo.value("videoId=1000"), 2);
        QCOMPARE(perVideo.value("videoId=1199"), 1);
    }
};

// The models here are built with Events::fromCaller, and the tests feed them status and error
// events through onMediaStatus and onMediaError. This leaves the outcome independent of whether
// the machine can decode video.
class TestChannelPlayer : public QObject {
    Q_OBJECT
    StoreFixture f;

    // The id is the last demo video. A null address leaves videoURL unset, which gives the
    // missing-address area.
    ChannelVideo video(const QString& address) {
        ChannelVideo v;
        v.id = DemoFeeds::kFirstVideoId + DemoFeeds::kVideoCount - 1;
        v.uid = 10002;
        v.title = QStringLiteral("标题");
        v.nick = QStringLiteral("李雷");
        if (!address.isNull()) v.videoURL = address;
        return v;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() {
        f.reset();
        // Relative video paths resolve against the fake server: "/no/such.mp4" becomes the base
        // URL followed by "/no/such.mp4", as checked in aFailingAddressShowsTheError.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"), f.http.baseUrl().toString());
    }

    // With no address, the model gets no source, yet the comment column still loads. The demo
    // world answers with three comments, and the header shows the same count.
    void aMissingAddressShowsThePlaceholder() {
        auto store = f.signedIn();
        auto* model = new ChannelPlayerModel(nullptr, ChannelPlayerModel::Events::fromCaller);
        ChannelPlayerSheet sheet(*store->feeds(), video(QString()), nullptr, model);
        sheet.show();
        QCOMPARE(sheet.area(), ChannelPlayerSheet::Area::missingAddress);
        QVERIFY(model->source().isEmpty());
        QVERIFY(unnamedControls(&sheet).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(sheet.comments()->rowTexts().size(), 3, kChannelsWait);
        QCOMPARE(sheet.comments()->headerLabel()->text(), QStringLiteral("评论 3"));
    }

    // An address the server does not have: the player's error and the
    // browser button. Where the machine cannot decode, the player's own
    // failure is stood in for.
    void aFailingAddressShowsTheError() {
        auto store = f.signedIn();
        auto* model = new ChannelPlayerModel(nullptr, ChannelPlayerModel::Events::fromCaller);
        ChannelPlayerSheet sheet(*store->feeds(), video(QStringLiteral("/no/such.mp4")), nullptr,
                                 model);
        sheet.show();
        QCOMPARE(model->source(),
                 QUrl(f.http.baseUrl().toString() + QStringLiteral("/no/such.mp4")));
        QVERIFY(model->isLoading());
        // The test supplies the player's failure itself. The sheet must switch to the error area,
        // show a non-empty text and the browser button, and clear loading.
        model->onMediaError(QMediaPlayer::ResourceError, QStringLiteral("Not Found"));
        QTRY_COMPARE_WITH_TIMEOUT(sheet.area(), ChannelPlayerSheet::Area::error, kChannelsWait);
        QVERIFY(!sheet.errorLabel()->text().isEmpty());
        QVERIFY(sheet.browserButton()->isVisibleTo(&sheet));
        QVERIFY(!model->isLoading());
    }

    void anErrorWithoutTextReadsTheDefault() {
        ChannelPlayerModel model(nullptr, ChannelPlayerModel::Events::fromCaller);
        // Nothing listens on loopback port 1. The error is injected anyway, with an empty text, to
        // check the model's default message.
        model.play(QUrl(QStringLiteral("http://127.0.0.1:1/x.mp4")));
        model.onMediaError(QMediaPlayer::FormatError, QString());
        QTRY_COMPARE_WITH_TIMEOUT(model.errorMessage(), QStringLiteral("视频加载失败"),
                                  kChannelsWait);
    }

    // Status events of an address already replaced or stopped change
    // nothing; the current one's do.
    void staleStatusEventsAreIgnored() {
        // Queued events run only at processEvents. The InvalidMedia given before the second play
        // of the same address must change nothing, so staleness is judged per play call, not per
        // address.
        ChannelPlayerModel model(nullptr, ChannelPlayerModel::Events::fromCaller);
        const QUrl first(QStringLiteral("http://127.0.0.1:1/a.avi"));
        model.play(first);
        model.onMediaStatus(QMediaPlayer::InvalidMedia);
        model.play(first); // replay before the event was applied
        QCoreApplication::processEvents();
        QCOMPARE(model.errorMessage(), QString());
        QVERIFY(model.isLoading());

        // A LoadedMedia queued before stop must not bring loading back. stop also clears the
        // player's source.
        model.onMediaStatus(QMediaPlayer::LoadedMedia);
        model.stop();
        QCoreApplication::processEvents();
        QVERIFY(!model.isLoading());
        QCOMPARE(model.player()->source(), QUrl());

        // A fresh play followed by its own LoadedMedia does end loading.
        model.play(first);
        model.onMediaStatus(QMediaPlayer::LoadedMedia);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), kChannelsWait);

        // The stop after a failure keeps its text; the next play clears it.
        model.onMediaError(QMediaPlayer::NetworkError, QStringLiteral("断了"));
        QTRY_COMPARE_WITH_TIMEOUT(model.errorMessage(), QStringLiteral("断了"), kChannelsWait);
        model.stop();
        QCOMPARE(model.errorMessage(), QStringLiteral("断了"));
        model.play(first);
        QCOMPARE(model.errorMessage(), QString());
    }

    // The close button stops playback: the source empties and loading ends.
    void closingStopsThePlayer() {
        auto store = f.signedIn();
        auto* model = new ChannelPlayerModel(nullptr, ChannelPlayerModel::Events::fromCaller);
        auto sheet = std::make_unique<ChannelPlayerSheet>(
            *store->feeds(), video(QString::fromLatin1(DemoFeeds::kClipPath)), nullptr, model);
        sheet->show();
        QVERIFY(!model->source().isEmpty());
        sheet->closeButton()->click();
        QVERIFY(model->source().isEmpty());
        QVERIFY(!model->isLoading());
    }

    // The video goes on through minimising and restoring: nothing stops it
    // or starts it again.
    void minimisingKeepsPlaying() {
        // The source is recorded after loading, and a spy on the player's sourceChanged proves no
        // reload happens across minimise and restore.
        auto store = f.signedIn();
        auto* model = new ChannelPlayerModel(nullptr, ChannelPlayerModel::Events::fromCaller);
        ChannelPlayerSheet sheet(*store->feeds(), video(QString::fromLatin1(DemoFeeds::kClipPath)),
                                 nullptr, model);
        sheet.show();
        const QUrl playing = model->source();
        QVERIFY(!playing.isEmpty());
        model->onMediaStatus(QMediaPlayer::LoadedMedia);
        QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading(), kChannelsWait);
        QSignalSpy sources(model->player(), &QMediaPlayer::sourceChanged);

        sheet.showMinimized();
        QVERIFY(sheet.isMinimized());
        QCOMPARE(model->source(), playing);
        sheet.showNormal();
        QCOMPARE(model->source(), playing);
        QVERIFY(!model->isLoading());
        QCOMPARE(sheet.area(), ChannelPlayerSheet::Area::video);
        QCOMPARE(sources.count(), 0);
    }

    // Full screen takes the whole video area: a failure while there shows
    // there, Escape brings the area back, and closing the sheet does too.
    void fullScreenTakesTheVideoArea() {
        // The window must be active for the Escape key click to reach the sheet.
        auto store = f.signedIn();
        auto* model = new ChannelPlayerModel(nullptr, ChannelPlayerModel::Events::fromCaller);
        ChannelPlayerSheet sheet(*store->feeds(), video(QString::fromLatin1(DemoFeeds::kClipPath)),
                                 nullptr, model);
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QVERIFY(unnamedControls(&sheet).isEmpty());
        VideoTransportBar* bar = sheet.transportBar();
        QCOMPARE(bar->fullScreenButton()->accessibleName(), QStringLiteral("全屏"));

        // In full screen the video area becomes a window of its own. An error arriving there shows
        // in that window, with the browser button visible.
        QTest::mouseClick(bar->fullScreenButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet.videoArea()->isFullScreen());
        QVERIFY(sheet.videoArea()->isWindow());
        QVERIFY(!model->source().isEmpty());
        model->onMediaError(QMediaPlayer::ResourceError, QStringLiteral("Not Found"));
        QTRY_COMPARE_WITH_TIMEOUT(sheet.area(), ChannelPlayerSheet::Area::error, kChannelsWait);
        QVERIFY(sheet.browserButton()->isVisible());

        // Escape sent to a widget inside the full-screen area must end full screen and put the
        // area back in the sheet, while the sheet stays open.
        QTest::keyClick(sheet.browserButton(), Qt::Key_Escape);
        QTRY_VERIFY(!bar->isFullScreen());
        QVERIFY(!sheet.videoArea()->isWindow());
        QVERIFY(sheet.isVisible());

        // Closing straight from full screen must also leave full screen, put the area back in the
        // sheet and stop the source.
        bar->setFullScreen(true);
        QVERIFY(sheet.videoArea()->isFullScreen());
        sheet.closeButton()->click();
        QVERIFY(!bar->isFullScreen());
        QVERIFY(!sheet.videoArea()->isWindow());
        QVERIFY(model->source().isEmpty());
    }

    // runTask waits for the refresh, so the first listed video is known. Follow changes its text
    // at once on the click. Like disables its button until the reply and flips its tooltip at
    // once.
    void topBarFollowsTheStore() {
        auto store = f.signedIn();
        runTask(store->feeds()->refreshChannels(true, false));
        const ChannelVideo listed = store->feeds()->channels()->at(0);
        ChannelPlayerSheet sheet(
            *store->feeds(), listed, nullptr,
            new ChannelPlayerModel(nullptr, ChannelPlayerModel::Events::fromCaller));
        QCOMPARE(sheet.titleLabel()->text(), *listed.title);
        QCOMPARE(sheet.followButton()->text(), QStringLiteral("关注"));
        sheet.followButton()->click();
        QCOMPARE(sheet.followButton()->text(), QStringLiteral("已关注"));
        sheet.likeButton()->click();
        QVERIFY(!sheet.likeButton()->isEnabled());
        QCOMPARE(sheet.likeButton()->toolTip(), QStringLiteral("取消点赞"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet.likeButton()->isEnabled(), kChannelsWait);
    }

    // The add call is held back 300 ms, so the second Return arrives while the first post is
    // pending and must not post again. The column then holds the demo's three comments plus the
    // new one.
    void doubleReturnPostsOnce() {
        auto store = f.signedIn();
        ChannelPlayerSheet sheet(
            *store->feeds(), video(QString()), nullptr,
            new ChannelPlayerModel(nullptr, ChannelPlayerModel::Events::fromCaller));
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.state()->commentsLoading(), kChannelsWait);
        const QString add = channelsRoute("/channels/commentAdd");
        f.http.delayNth(add, 1, 300);
        QLineEdit* input = sheet.comments()->input();
        QVERIFY(!sheet.comments()->sendButton()->isEnabled());
        QTest::keyClicks(input, QStringLiteral("first"));
        QVERIFY(sheet.comments()->sendButton()->isEnabled());
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.state()->commentBusy(), kChannelsWait);
        QCOMPARE(f.http.callCount(add), 1);
        QCOMPARE(input->text(), QString());
        QCOMPARE(sheet.comments()->rowTexts().size(), 4);
        QCOMPARE(sheet.comments()->headerLabel()->text(), QStringLiteral("评论 4"));
    }
};

// m_dir lives for the whole class and holds the picker directory and the files the tests write.
class TestChannelSheets : public QObject {
    Q_OBJECT
    StoreFixture f;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Publish stays disabled until a video and a title are set. The picked file is a 3000-byte
    // file written into the temporary directory.
    void publishSheetFlow() {
        auto store = f.signedIn();
        ChannelPublishSheet sheet(*store->feeds());
        sheet.setPickerDirectory(m_dir.path());
        sheet.show();
        QVERIFY(unnamedControls(&sheet).isEmpty());
        QVERIFY(!sheet.publishButton()->isEnabled());
        QFile file(m_dir.filePath(QStringLiteral("trip.mp4")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'v'));
        file.close();

        sheet.videoButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.picker(), kChannelsWait);
        sheet.picker()->selectFile(file.fileName());
        static_cast<QDialog*>(sheet.picker())->accept();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.videoButton()->text(), QStringLiteral("已选视频"),
                                  kChannelsWait);
        QCOMPARE(sheet.fileNameLabel()->text(), QStringLiteral("trip.mp4"));
        // A second pick cancelled keeps the first.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.picker(), kChannelsWait);
        sheet.videoButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.picker(), kChannelsWait);
        sheet.picker()->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.picker(), kChannelsWait);
        QCOMPARE(sheet.state()->videoPath(), file.fileName());

        // The title is typed with spaces around it and is published trimmed, as "Trip".
        QTest::keyClicks(sheet.titleField(), QStringLiteral(" Trip "));
        QVERIFY(sheet.publishButton()->isEnabled());
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.publishButton()->click();
        // While publishing, cancel is disabled but close stays enabled. finished fires once when
        // the publish succeeds.
        QCOMPARE(sheet.publishButton()->text(), QStringLiteral("发布中…"));
        QVERIFY(!sheet.cancelButton()->isEnabled());
        QVERIFY(sheet.closeButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kChannelsWait);
        QCOMPARE(f.world->feeds().publishes().size(), 1);
        QCOMPARE(f.world->feeds().publishes().first().value("title"), QStringLiteral("Trip"));
    }

    // The file does not exist, so publishing fails before any upload: the upload route is never
    // called. The same text is shown on the sheet and set on the account store, and publish is
    // enabled again.
    void publishFailureShowsItsText() {
        auto store = f.signedIn();
        ChannelPublishSheet sheet(*store->feeds());
        sheet.show();
        sheet.state()->setVideoPath(m_dir.filePath(QStringLiteral("missing.mp4")));
        QTest::keyClicks(sheet.titleField(), QStringLiteral("T"));
        sheet.publishButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.state()->publishing(), kChannelsWait);
        QCOMPARE(sheet.statusLabel()->text(),
                 QStringLiteral("无法读取文件“missing.mp4”：文件不存在"));
        QCOMPARE(store->account()->errorMessage(), sheet.statusLabel()->text());
        QVERIFY(sheet.publishButton()->isEnabled());
        QCOMPARE(f.http.callCount(QStringLiteral("/myzorq/upload/file")), 0);
    }

    // The notice list loads a page of kNoticePageSize, then load more brings it to kNoticeCount,
    // and the footer hides.
    void noticeSheetPagesAndFilters() {
        auto store = f.signedIn();
        ChannelNotifySheet sheet(*store->feeds());
        sheet.resize(420, 480);
        sheet.show();
        QVERIFY(unnamedControls(&sheet).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state()->items()->count(), DemoFeeds::kNoticePageSize,
                                  kChannelsWait);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.footerButton()->isVisible(), kChannelsWait);
        QCOMPARE(sheet.footerButton()->text(), QStringLiteral("加载更多"));
        sheet.footerButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state()->items()->count(), DemoFeeds::kNoticeCount,
                                  kChannelsWait);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.footerButton()->isVisible(), kChannelsWait);
        sheet.filterControl()->segment(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            !sheet.state()->loading() && f.http.callCount(kChannelsNotify) == 3, kChannelsWait);
        QCOMPARE(f.http.requests(kChannelsNotify).last().query, QByteArray("type=1"));
        // An empty reply for the next filter must give the empty state.
        f.http.setReply(kChannelsNotify, feedPage({}, false));
        sheet.filterControl()->segment(3)->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.showsEmptyState(), kChannelsWait);
    }
};

} // namespace channels_view

// Runs the three test classes in one binary.
int main(int argc, char** argv) {
    return kivo::test::runTestClasses<channels_view::TestChannelsFeed,
                                      channels_view::TestChannelPlayer,
                                      channels_view::TestChannelSheets>(argc, argv);
}

#include "test_channels_view.moc"
