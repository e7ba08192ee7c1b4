// The moments tab against the real store and the local server: the header
// by focus, the empty state against the first load, the footer, paging by
// its button only, a focus change while a page loads, minimising the window
// against leaving the tab, the banner's name and avatar, and a new cover
// streamed to the server.

#include "fakezorq/demo_world.h"
#include "services/store/account_store.h"
#include "support/moments_fixture.h"
#include "support/toast_recorder.h"
#include "views/common/busy_spinner.h"
#include "views/moments/moments_cover_banner.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// Snapshot of the header: the title text and whether each of the back, cover and publish buttons
// would be visible. Each field is compared on its own, so a failure names the part that differs.
struct HeaderShape {
    QString title;
    bool back = false;
    bool cover = false;
    bool publish = false;
};

// Uses isVisibleTo(&view) rather than isVisible, so the answer depends only on the buttons' own
// state and the view's layout, not on whether the window is on screen yet.
HeaderShape headerOf(MomentsView& view) {
    return {view.titleLabel()->text(), view.backButton()->isVisibleTo(&view),
            view.coverButton()->isVisibleTo(&view), view.publishButton()->isVisibleTo(&view)};
}

// A bare item with id 1 that carries only the nick and avatar that the banner helpers read; every
// other field keeps its default.
MomentItem firstMoment(std::optional<QString> nick, std::optional<QString> avatar) {
    MomentItem item;
    item.id = 1;
    item.nick = std::move(nick);
    item.avatar = std::move(avatar);
    return item;
}

User userNamed(const QString& nick, std::optional<QString> loginname) {
    User user;
    user.id = 7;
    user.nick = nick;
    user.loginname = std::move(loginname);
    user.avatar = QStringLiteral("https://res.example/me.png");
    return user;
}

} // namespace

// Every test function shares the one fixture m. initTestCase starts it once and cleanup tears it
// down after each function and data row, so each test signs in or resets its store again before
// use.
class TestMomentsView : public QObject {
    Q_OBJECT

    MomentsFixture m;

private Q_SLOTS:
    // A failure here stops the whole run, because QVERIFY in initTestCase skips every later test.
    void initTestCase() { QVERIFY(m.start()); }
    void cleanup() { m.tearDown(); }

    // Focus codes and their expectations: with no focus the plain title shows, with no back button
    // and with the own buttons; another user's focus gets "nick的生活录" and a back button. An empty
    // nick falls back to the plain title but still shows back. The "own" column drives both the
    // cover and the publish expectation.
    void headerFollowsTheFocus_data() {
        QTest::addColumn<int>("focus"); // 0 none, 1 another user, 2 the user, 3 empty nick
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("own");
        QTest::newRow("whole feed") << 0 << "生活录" << false << true;
        QTest::newRow("another user") << 1 << "Lin的生活录" << true << false;
        QTest::newRow("the user's own") << 2 << "演示用户的生活录" << true << true;
        QTest::newRow("empty nick") << 3 << "生活录" << true << false;
    }

    void headerFollowsTheFocus() {
        QFETCH(int, focus);
        QFETCH(QString, title);
        QFETCH(bool, back);
        QFETCH(bool, own);
        // Row 2 uses uid 10001 and expects the own buttons, so in this fixture that id is the
        // signed-in user's; row 1 and row 3 use 10002, which counts as someone else.
        m.signIn({momentJson(1)});
        FeedStore* feeds = m.store->feeds();
        if (focus == 1) feeds->openUserMoments(10002, QStringLiteral("Lin"), std::nullopt);
        if (focus == 2) feeds->openUserMoments(10001, QStringLiteral("演示用户"), std::nullopt);
        if (focus == 3) feeds->openUserMoments(10002, QString(), std::nullopt);
        // Focused rows load from the user feed path, so that path gets its reply before the view
        // is shown and starts its first load.
        if (focus != 0) m.f.http.setReply(kMomentsUserFeedPath, feedPage({momentJson(1)}));
        MomentsView& view = m.show();
        const HeaderShape shape = headerOf(view);
        QCOMPARE(shape.title, title);
        // The feed is read out by the header's title.
        QCOMPARE(QAccessible::queryAccessibleInterface(view.list())->text(QAccessible::Name),
                 title);
        QCOMPARE(shape.back, back);
        QCOMPARE(shape.cover, own);
        QCOMPARE(shape.publish, own);
        // The refresh button and the back tooltip are checked the same way in all four rows,
        // whatever the focus.
        QVERIFY(view.refreshButton()->isVisibleTo(&view));
        QCOMPARE(view.backButton()->toolTip(), QStringLiteral("返回好友圈"));
    }

    // With a focus and nobody signed in, the user's own buttons stay hidden.
    void focusWithoutUserHidesOwnButtons() {
        // Builds a fresh store without signIn, so nobody is signed in; the picture loader is
        // replaced to match the new store.
        m.f.reset();
        m.store = m.f.makeStore();
        m.pictures = std::make_unique<RemotePictureLoader>();
        m.store->feeds()->openUserMoments(10002, QStringLiteral("Lin"), std::nullopt);
        // The view is never shown; isVisibleTo still answers from the buttons' own visibility,
        // which is all this test needs.
        MomentsView view(*m.store, m.pictures.get());
        QVERIFY(!view.isOwnFeed());
        QVERIFY(!view.coverButton()->isVisibleTo(&view));
        QVERIFY(!view.publishButton()->isVisibleTo(&view));
    }

    // "发布" opens what the view was given, window-modal over its window.
    void publishOpensTheGivenComposer() {
        m.f.reset();
        m.store = m.f.makeStore();
        m.pictures = std::make_unique<RemotePictureLoader>();
        QPointer<QDialog> opened;
        AppState* seen = nullptr;
        // The composer factory receives the store as AppState plus the parent widget. It records
        // both and returns the dialog so the view can set its modality and show it.
        MomentsView view(*m.store, m.pictures.get(), [&](AppState& state, QWidget* parent) {
            seen = &state;
            opened = new QDialog(parent);
            return opened.data();
        });
        view.show();
        view.publishButton()->click();
        QVERIFY(opened);
        // The store itself is what the factory sees as its AppState.
        QCOMPARE(seen, m.store.get());
        QCOMPARE(opened->windowModality(), Qt::WindowModal);
        QVERIFY(opened->isVisible());
        opened->close();
        // QTRY keeps the event loop running, so a deletion queued on close can happen before the
        // pointer is checked.
        QTRY_VERIFY(!opened); // deleted once closed

        // A view built without a factory: clicking publish must simply do nothing.
        MomentsView without(*m.store, m.pictures.get());
        without.publishButton()->click(); // opens nothing, and does not fail
    }

    // The hint text depends only on whether a single user is in focus.
    void emptyFeedShowsTheEmptyState_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("hint");
        QTest::newRow("whole feed") << false << "好友的生活录会出现在这里，也可以自己发布";
        QTest::newRow("one user") << true << "该用户还没有发布生活录";
    }

    void emptyFeedShowsTheEmptyState() {
        QFETCH(bool, focused);
        QFETCH(QString, hint);
        // Signs in with no moments, and the user feed also answers with an empty page, so both
        // rows end on an empty feed.
        m.signIn({});
        m.f.http.setReply(kMomentsUserFeedPath, feedPage({}));
        if (focused) m.store->feeds()->openUserMoments(10002, QStringLiteral("Lin"), std::nullopt);
        MomentsView& view = m.show();
        // showsList false means the empty state replaced the list.
        QVERIFY(!view.showsList());
        QCOMPARE(view.emptyHint()->text(), hint);
        QVERIFY(view.emptyBanner()->isVisibleTo(&view));
        // An empty feed shows no "no more" footer, even though there is nothing left to load.
        QVERIFY(!view.list()->endLabel()->isVisibleTo(view.list()));
        // "重新加载" asks for the first page again.
        const int before = m.f.http.callCount(focused ? kMomentsUserFeedPath : kMomentsFeedPath);
        QTest::mouseClick(view.reloadButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            m.f.http.callCount(focused ? kMomentsUserFeedPath : kMomentsFeedPath), before + 1,
            15000);
    }

    // While the first page of an empty feed loads, the list shows the banner
    // and a disabled "加载中…" footer, and the header its indicator.
    void firstLoadShowsTheListWhileLoading() {
        // Holds back the first call to the feed path, so the loading state lasts long enough to be
        // observed.
        m.signIn({});
        m.f.http.delayNth(kMomentsFeedPath, 1, 800);
        // The view is built and shown by hand, sized 700×800, so the checks can run while its
        // first page is still in flight.
        m.view = std::make_unique<MomentsView>(*m.store, m.pictures.get());
        m.view->resize(700, 800);
        m.view->show();
        MomentsView& view = *m.view;
        // Waits until the load has actually started before reading the loading UI.
        QTRY_VERIFY_WITH_TIMEOUT(m.store->feeds()->momentsLoading(), 15000);
        QVERIFY(view.showsList());
        QVERIFY(view.loadingIndicator()->isVisibleTo(&view));
        QPushButton* more = view.list()->loadMoreButton();
        QVERIFY(more->isVisibleTo(view.list()));
        QCOMPARE(more->text(), QStringLiteral("加载中…"));
        QVERIFY(!more->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!m.store->feeds()->momentsLoading(), 15000);
        // Once the empty page arrives, the empty state takes over and the header indicator goes
        // away.
        QVERIFY(!view.showsList());
        QVERIFY(!view.loadingIndicator()->isVisibleTo(&view));
    }

    void footerTexts() {
        // The last argument true marks that more pages follow, which is why the "加载更多" button
        // shows. feedPage(..., false) below marks the last page.
        m.signIn({momentJson(3), momentJson(2)}, true);
        MomentsView& view = m.show();
        MomentListView* list = view.list();
        QCOMPARE(list->loadMoreButton()->text(), QStringLiteral("加载更多"));
        QVERIFY(list->loadMoreButton()->isVisibleTo(list));
        QVERIFY(!list->endLabel()->isVisibleTo(list));
        // The next page holds one moment and is the last one, so the count goes from 2 to 3 and
        // the footer turns into the end label.
        m.f.http.setReply(kMomentsFeedPath, feedPage({momentJson(1)}, false));
        QTest::mouseClick(list->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m.moments().count(), 3, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(list->endLabel()->isVisibleTo(list), 15000);
        QCOMPARE(list->endLabel()->text(), QStringLiteral("没有更多了"));
        QVERIFY(!list->loadMoreButton()->isVisibleTo(list));
    }

    // Two quick clicks on load more must cause exactly one request.
    void doublePressOnLoadMoreAsksOnce() {
        m.signIn({momentJson(3), momentJson(2)}, true);
        MomentsView& view = m.show();
        const int before = m.f.http.callCount(kMomentsFeedPath);
        // Delays the next call (number before+1) by 300 ms, so the second click lands while the
        // first page is still loading.
        m.f.http.delayNth(kMomentsFeedPath, before + 1, 300);
        QPushButton* more = view.list()->loadMoreButton();
        QTest::mouseClick(more, Qt::LeftButton);
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m.store->feeds()->momentsLoading(), 15000);
        QCOMPARE(m.f.http.callCount(kMomentsFeedPath), before + 1);
    }

    // Scrolling to the end loads nothing; only the button pages.
    void scrollingToTheEndLoadsNothing() {
        // Twenty moments, ids 40 down to 21, newest first.
        QJsonArray rows;
        for (int id = 40; id > 20; --id)
            rows.append(momentJson(id));
        m.signIn(rows, true);
        MomentsView& view = m.show();
        const int before = m.f.http.callCount(kMomentsFeedPath);
        QScrollBar* bar = view.list()->verticalScrollBar();
        // Jumps to the bottom; processEvents lets any scroll handler run before the request count
        // is compared.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(m.f.http.callCount(kMomentsFeedPath), before);
    }

    // A focus set while the whole feed's page loads still loads that user's
    // posts once the page ends.
    void focusChangeDuringALoadLoadsTheNewFocus() {
        // The first feed call is delayed 600 ms, so the focus change lands in the middle of that
        // load. The user feed answers with moment 8 posted by uid 10002.
        m.signIn({momentJson(5)});
        m.f.http.delayNth(kMomentsFeedPath, 1, 600);
        m.f.http.setReply(kMomentsUserFeedPath, feedPage({momentJson(8, 10002)}));
        m.view = std::make_unique<MomentsView>(*m.store, m.pictures.get());
        m.view->show();
        QTRY_VERIFY_WITH_TIMEOUT(m.store->feeds()->momentsLoading(), 15000);
        m.store->feeds()->openUserMoments(10002, QStringLiteral("李雷"), std::nullopt);
        // The user feed is asked exactly once, after the whole feed's page ends.
        QTRY_COMPARE_WITH_TIMEOUT(m.f.http.callCount(kMomentsUserFeedPath), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m.store->feeds()->momentsLoading(), 15000);
        // Only moment 8 is listed: the whole feed's moment 5 does not leak into the focused list.
        QCOMPARE(listedIds(&m.moments()), QList<qint64>{8});
        // The back button goes back to the whole feed, which loads again.
        const int before = m.f.http.callCount(kMomentsFeedPath);
        QTest::mouseClick(m.view->backButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m.f.http.callCount(kMomentsFeedPath), before + 1, 15000);
    }

    // Each entry to the tab loads the first page, however recent.
    void eachShowingLoadsThePage() {
        // m.view.reset() destroys the first view, so the second m.show() builds a new one; that
        // entry alone must add one feed call.
        m.signIn({momentJson(5)});
        m.show();
        const int before = m.f.http.callCount(kMomentsFeedPath);
        m.view.reset();
        m.show();
        QTRY_COMPARE_WITH_TIMEOUT(m.f.http.callCount(kMomentsFeedPath), before + 1, 15000);
    }

    // Minimising and restoring the window neither leaves nor enters the
    // tab: the pages read stay and nothing is asked. Leaving the tab and
    // coming back loads the first page again.
    void minimisingKeepsThePagesRead() {
        // Reads two pages first (3 moments), so a reload would visibly drop back to the first
        // page's 2.
        m.signIn({momentJson(3), momentJson(2)}, true);
        MomentsView& view = m.show();
        m.f.http.setReply(kMomentsFeedPath, feedPage({momentJson(1)}, false));
        QTest::mouseClick(view.list()->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m.moments().count(), 3, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m.store->feeds()->momentsLoading(), 15000);
        const int asked = m.f.http.callCount(kMomentsFeedPath);

        // Minimise and restore: no load starts and the 3 moments stay.
        view.showMinimized();
        QVERIFY(view.isMinimized());
        view.showNormal();
        QVERIFY(!m.store->feeds()->momentsLoading());
        QCOMPARE(m.moments().count(), 3);

        // The reply for the reload is two moments with more to follow; afterwards the count drops
        // from 3 to 2 and exactly one call is added.
        m.f.http.setReply(kMomentsFeedPath, feedPage({momentJson(3), momentJson(2)}, true));
        view.hide();
        view.show();
        // Checked without waiting, so the reload must begin within show() itself.
        QVERIFY(m.store->feeds()->momentsLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!m.store->feeds()->momentsLoading(), 15000);
        QCOMPARE(m.moments().count(), 2);
        QCOMPARE(m.f.http.callCount(kMomentsFeedPath), asked + 1);
    }

    // The rows trace the fallback order. With no focus uid the name is the user's nick, then the
    // login name even if empty; with no user it is "我的生活录". With a focus uid the focus nick is
    // used even when empty, then the first moment's nick, else "生活录".
    void bannerName_data() {
        QTest::addColumn<std::optional<qint64>>("focusUid");
        QTest::addColumn<std::optional<QString>>("focusNick");
        QTest::addColumn<std::optional<QString>>("firstNick");
        QTest::addColumn<bool>("hasFirst");
        QTest::addColumn<std::optional<User>>("user");
        QTest::addColumn<QString>("name");
        // none is no focus uid, lin is focus uid 9, and noText is an absent string.
        const std::optional<qint64> none;
        const std::optional<qint64> lin = 9;
        const std::optional<QString> noText;
        QTest::newRow("own, nick") << none << noText << noText << false
                                   << std::optional<User>(userNamed("小明", "ming")) << "小明";
        QTest::newRow("own, empty nick, login name")
            << none << noText << noText << false << std::optional<User>(userNamed("", "ming"))
            << "ming";
        QTest::newRow("own, empty nick, empty login name")
            << none << noText << noText << false << std::optional<User>(userNamed("", "")) << "";
        QTest::newRow("own, no user")
            << none << noText << noText << false << std::optional<User>() << "我的生活录";
        QTest::newRow("focus nick")
            << lin << std::optional<QString>("Lin") << std::optional<QString>("别人") << true
            << std::optional<User>() << "Lin";
        QTest::newRow("focus empty nick")
            << lin << std::optional<QString>("") << std::optional<QString>("别人") << true
            << std::optional<User>() << "";
        QTest::newRow("first moment's nick") << lin << noText << std::optional<QString>("别人")
                                             << true << std::optional<User>() << "别人";
        QTest::newRow("nothing loaded")
            << lin << noText << noText << false << std::optional<User>() << "生活录";
        QTest::newRow("first without nick")
            << lin << noText << noText << true << std::optional<User>() << "生活录";
    }

    // Calls momentsBannerName directly, without a view; the focus avatar is left absent because
    // only the name is checked here.
    void bannerName() {
        QFETCH(std::optional<qint64>, focusUid);
        QFETCH(std::optional<QString>, focusNick);
        QFETCH(std::optional<QString>, firstNick);
        QFETCH(bool, hasFirst);
        QFETCH(std::optional<User>, user);
        QFETCH(QString, name);
        // The item is always built; hasFirst decides only whether its address is passed or
        // nullptr.
        const MomentItem first = firstMoment(firstNick, std::nullopt);
        QCOMPARE(momentsBannerName({focusUid, focusNick, std::nullopt}, hasFirst ? &first : nullptr,
                                   user),
                 name);
    }

    // With no focus, the signed-in user's avatar is used and the first moment's is ignored; with
    // nobody signed in there is none. A focus avatar beats the first moment's, which is the
    // fallback.
    void bannerAvatar_data() {
        QTest::addColumn<std::optional<qint64>>("focusUid");
        QTest::addColumn<std::optional<QString>>("focusAvatar");
        QTest::addColumn<std::optional<QString>>("firstAvatar");
        QTest::addColumn<bool>("hasFirst");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("url");
        const std::optional<qint64> none;
        const std::optional<qint64> lin = 9;
        const std::optional<QString> noText;
        const std::optional<QString> focusPic("https://res.example/lin.png");
        const std::optional<QString> firstPic("https://res.example/first.png");
        QTest::newRow("own") << none << noText << firstPic << true << true
                             << "https://res.example/me.png";
        QTest::newRow("own, nobody signed in") << none << noText << firstPic << true << false << "";
        QTest::newRow("focus avatar")
            << lin << focusPic << firstPic << true << true << "https://res.example/lin.png";
        QTest::newRow("focus without avatar: first moment's")
            << lin << noText << firstPic << true << true << "https://res.example/first.png";
        QTest::newRow("focus, nothing loaded") << lin << noText << noText << false << true << "";
    }

    void bannerAvatar() {
        QFETCH(std::optional<qint64>, focusUid);
        QFETCH(std::optional<QString>, focusAvatar);
        QFETCH(std::optional<QString>, firstAvatar);
        QFETCH(bool, hasFirst);
        QFETCH(bool, signedIn);
        QFETCH(QString, url);
        const MomentItem first = firstMoment(std::nullopt, firstAvatar);
        // The signed-in user carries userNamed's fixed avatar, the URL the "own" row expects.
        const std::optional<User> user =
            signedIn ? std::optional<User>(userNamed("me", "me")) : std::nullopt;
        const std::optional<QUrl> got = momentsBannerAvatarURL(
            {focusUid, std::nullopt, focusAvatar}, hasFirst ? &first : nullptr, user);
        // An absent result becomes an empty QUrl whose string is "", so rows expecting "" accept
        // only an absent or empty URL.
        QCOMPARE(got.value_or(QUrl()).toString(), url);
    }

    // A new cover is streamed to the server, then saved; the banner follows.
    void coverChangeUploadsThenSaves() {
        m.signIn({momentJson(5)});
        MomentsView& view = m.show();
        ToastRecorder toasts(*m.store);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        // A 64×32 image written into a temporary directory that is removed when the test ends.
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path));
        // changeCover returns a task that runTask drives; every check below reads what that task
        // left behind.
        runTask(view.changeCover(path));
        const auto& uploads = m.f.world->uploads().uploads();
        // Exactly one upload, whose name and byte size match the file on disk.
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().fileName, QStringLiteral("cover.png"));
        QCOMPARE(uploads.first().size, QFileInfo(path).size());
        QCOMPARE(m.f.http.callCount(kMomentsCoverPath), 1);
        // The one cover request's coverUrl must equal the uploaded file's URL, so the save follows
        // the upload and uses its result.
        const QString saved =
            m.f.http.requests(kMomentsCoverPath).first().param(QStringLiteral("coverUrl"));
        QCOMPARE(saved, uploads.first().url);
        QCOMPARE(m.store->feeds()->momentsCoverURLText(), saved);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("封面已更新")), 15000);
        // The cover value is set at once; drawing it waits for the picture to load, hence the QTRY
        // below.
        QVERIFY(view.list()->banner()->cover().has_value());
        // The banner draws the new cover once it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(view.list()->banner()->showsCoverPicture(), 15000);
    }

    // A file that cannot be read puts the reason in the alert; nothing is sent.
    void unreadableCoverSendsNothing() {
        // The file is never written, so reading it fails before anything reaches the server.
        m.signIn({momentJson(5)});
        MomentsView& view = m.show();
        QTemporaryDir dir;
        runTask(view.changeCover(dir.filePath(QStringLiteral("gone.png"))));
        // The alert text is checked only for the file name.
        QVERIFY(m.store->account()->errorMessage().contains(QStringLiteral("gone.png")));
        QVERIFY(m.f.world->uploads().uploads().isEmpty());
        QCOMPARE(m.f.http.callCount(kMomentsCoverPath), 0);
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order.
QTEST_MAIN(TestMomentsView)
#include "test_moments_view.moc"
