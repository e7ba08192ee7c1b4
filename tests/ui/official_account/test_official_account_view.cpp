// The official-accounts tab and its sheets, offscreen against the demo
// world: the hub's indicators and segments, the card and row texts, the
// hand-over between sheets, the conversation's menu bar, the comment panel,
// the reader's header, and an account card opened from a chat.

#include "config/app_config.h"
#include "fakezorq/demo_official_accounts.h"
#include "services/store/lists/mp_account_list_model.h"
#include "services/store/official_accounts/mp_account_detail_state.h"
#include "services/store/official_accounts/mp_article_state.h"
#include "services/store/official_accounts/mp_comments_state.h"
#include "services/store/official_accounts/mp_conversation_state.h"
#include "services/store/official_accounts_store.h"
#include "settings/user_defaults.h"
#include "support/official_accounts_fixture.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheet_presenter.h"
#include "views/common/card_grid_view.h"
#include "views/common/segmented_control.h"
#include "views/official_account/delegates/mp_article_row_delegate.h"
#include "views/official_account/mp_article_body_view.h"
#include "views/official_account/mp_row_list_view.h"
#include "views/official_account/official_account_sheets.h"
#include "views/official_account/official_account_view.h"
#include "views/official_account/sheets/mp_account_detail_sheet.h"
#include "views/official_account/sheets/mp_article_comment_panel.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"
#include "views/official_account/sheets/mp_scan_follow_sheet.h"
#include "views/official_account/sheets/mp_session_sheet.h"
#include "views/official_account/sheets/mp_submenu_sheet.h"
#include "views/web/engine_web_views.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoOfficialAccounts;
using fakezorq::Reply;
using Content = OfficialAccountView::Content;

namespace {

// Timeout in milliseconds for every QTRY check and signal wait in this file; the injected reply
// delays of 300 to 500 ms stay well under it.
constexpr int kWait = 5000;
// Builds the key the fixture's fake HTTP layer uses for replies, delays and call counts:
// route("/mp/app/recommend") gives "/myzorq/mp/app/recommend.zorq_x", so a test's path must match
// the request path exactly.
QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}
// Routes shared by several tests; others, such as the discover articles route, are built inline
// where they are used once.
const QString kRecommend = route("/mp/app/recommend");
const QString kFollowList = route("/mp/app/followList");
const QString kMenuClick = route("/mp/app/menuClick");
const QString kCommentAdd = route("/mp/app/articleCommentAdd");
const QString kArticle = route("/mp/app/article");

// A bare account with only id and name set; every other field keeps its default, so a test that
// needs an intro, type, follow state or fan count sets it afterwards, as cardLines does.
MpAccount account(qint64 id, const QString& name = QStringLiteral("号")) {
    MpAccount a;
    a.id = id;
    a.name = name;
    return a;
}

// Every button and field under the widget has a name a screen reader can say.
QStringList unnamedControls(QWidget* root) {
    // A button counts as named if any of its accessible name, text or tooltip is non-empty. Each
    // miss is listed with its object name and parent class, so a failing comparison against an
    // empty list shows which control lacks a name. The parent is never null, since every match is
    // a descendant of root.
    QStringList out;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->accessibleName().isEmpty() && button->text().isEmpty() &&
            button->toolTip().isEmpty())
            out.append(button->objectName() + QStringLiteral(" in ") +
                       QString::fromLatin1(button->parent()->metaObject()->className()));
    // Text fields and item views count as named only through accessibleName. findChildren searches
    // recursively, so widgets inside nested children are checked too.
    for (QWidget* field : root->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field) ||
             qobject_cast<QAbstractItemView*>(field)) &&
            field->accessibleName().isEmpty())
            out.append(QString::fromLatin1(field->metaObject()->className()));
    return out;
}

// Clicks the centre of a row's first-column rect, the way a user would, so the view's own click
// handling runs.
void clickRow(QAbstractItemView* view, int row) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // QVERIFY in a void helper returns only from the helper. An empty rect here means the index is
    // invalid or the row has no geometry yet, and the check stops a click from landing at a
    // meaningless point.
    QVERIFY(!rect.isEmpty());
    // The click goes to the viewport, not the view, because item views take their mouse events
    // there.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Each slot builds its own view or sheet on the stack, so widgets never carry over between test
// functions. Only the fixture and the web-view factory live for the whole run.
class TestOfficialAccountView : public QObject {
    Q_OBJECT

    OfficialAccountsFixture m_oa;
    // A single factory handed to every view and sheet that may show an article body.
    EngineWebViews m_web;

private Q_SLOTS:
    // A failure here aborts every test in the run, since nothing below works without the fixture.
    void initTestCase() { QVERIFY(m_oa.start()); }
    // Each test function starts signed in, and tearDown runs after it whether it passed or failed.
    void init() { m_oa.signIn(); }
    void cleanup() { m_oa.tearDown(); }

    // --- The hub ---------------------------------------------------------------

    void firstShowingWaitsOnTheLargeIndicator() {
        // Holds the first recommended-list reply for 400 ms, so the checks straight after show()
        // still see the loading state.
        m_oa.f.http.delayNth(kRecommend, 1, 400);
        OfficialAccountView hub(*m_oa.store, &m_web);
        hub.resize(900, 600);
        hub.show();
        // Before any list arrives, the large spinner takes the content area and the small spinner
        // shows too. Once the grid is in, the small one hides.
        QCOMPARE(hub.content(), Content::largeSpinner);
        QVERIFY(hub.smallSpinner()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(hub.content(), Content::discoverGrid, kWait);
        QVERIFY(!hub.smallSpinner()->isVisible());
        // The demo world recommends three accounts; aFailedLoadKeepsTheListOnScreen relies on the
        // same count.
        QCOMPARE(hub.discoverGrid()->model()->rowCount(), 3);
        QCOMPARE(unnamedControls(&hub), QStringList());
    }

    // The first column decides whether the recommended list comes back empty. The second is the
    // content the followed segment must show while its first load is held back, stored as int so
    // it fits a data column.
    void aSegmentShowsItsLastListWhileItLoads_data() {
        QTest::addColumn<bool>("recommendedEmpty");
        QTest::addColumn<int>("whileLoading");
        // With accounts already listed, the followed segment shows its empty state while loading.
        // After an empty recommended list it shows the large spinner instead.
        QTest::newRow("after accounts") << false << int(Content::followedEmpty);
        QTest::newRow("after an empty list") << true << int(Content::largeSpinner);
    }
    void aSegmentShowsItsLastListWhileItLoads() {
        QFETCH(bool, recommendedEmpty);
        QFETCH(int, whileLoading);
        if (recommendedEmpty)
            m_oa.f.http.setReply(kRecommend, Reply::success(QJsonObject{{"list", QJsonArray()}}));
        OfficialAccountView hub(*m_oa.store, &m_web);
        hub.show();
        // Waits out the hub's first load, so the followed list is the only request still pending
        // when the segment changes.
        QTRY_VERIFY_WITH_TIMEOUT(!m_oa.store->hubLoading(), kWait);
        // Holds the followed list for 500 ms, long enough for the loading checks to run before it
        // arrives.
        m_oa.f.http.delayNth(kFollowList, 1, 500);
        // A real mouse click on segment 1 runs the control's own click path through to the store,
        // unlike setCurrentIndex used further down.
        QTest::mouseClick(hub.segments(), Qt::LeftButton, {},
                          hub.segments()->segmentRect(1).center());
        // The store's tab changes at the moment of the click, before any reply has come back.
        QCOMPARE(m_oa.store->hubTab(), OfficialAccountsStore::HubTab::followed);
        QCOMPARE(int(hub.content()), whileLoading);
        QVERIFY(hub.smallSpinner()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(hub.content(), Content::followedGrid, kWait);
        // Back to the first segment: its list shows at once while it reloads.
        hub.segments()->setCurrentIndex(0);
        QCOMPARE(hub.content(), Content::discoverGrid);
    }

    // A refresh that fails must raise the error but leave both the shown grid and the store's list
    // untouched.
    void aFailedLoadKeepsTheListOnScreen() {
        OfficialAccountView hub(*m_oa.store, &m_web);
        hub.show();
        QTRY_COMPARE_WITH_TIMEOUT(hub.content(), Content::discoverGrid, kWait);
        // Only requests after the first successful load fail, so the grid already holds three
        // accounts.
        m_oa.f.http.setReply(kRecommend, Reply::failure(QStringLiteral("网络不好")));
        // The spy is set up before the click, so an emission during click() cannot be missed.
        QSignalSpy errors(m_oa.store.get(), &OfficialAccountsStore::errorRaised);
        hub.refreshButton()->click();
        QVERIFY(errors.wait(kWait));
        // The first emission's first argument is the message string given to Reply::failure.
        QCOMPARE(errors.first().first().toString(), QStringLiteral("网络不好"));
        QCOMPARE(hub.content(), Content::discoverGrid);
        QCOMPARE(m_oa.store->recommended()->count(), 3);
    }

    // Index 2 is the articles segment. Its rows are measured by the delegate, and an empty list
    // switches the content to its empty state.
    void theArticlesSegmentListsRows() {
        OfficialAccountView hub(*m_oa.store, &m_web);
        hub.resize(900, 700);
        hub.show();
        hub.segments()->setCurrentIndex(2);
        QTRY_COMPARE_WITH_TIMEOUT(hub.content(), Content::articleList, kWait);
        // The demo world serves six discover articles.
        QCOMPARE(hub.articleList()->model()->rowCount(), 6);
        // At 900 by 700 the row list must have sized at least one row, so rows have real height.
        QVERIFY(hub.articleList()->measuredRows() > 0);
        // From here on the discover articles route returns an empty list, and the refresh below
        // must show the articles empty state.
        m_oa.f.http.setReply(route("/mp/app/discoverArticles"),
                             Reply::success(QJsonObject{{"list", QJsonArray()}}));
        hub.refreshButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(hub.content(), Content::articlesEmpty, kWait);
    }

    void cardLines_data() {
        QTest::addColumn<QString>("intro");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("followed");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("follow");
        QTest::newRow("an intro whatever the type") << "简介" << qint64(2) << false << "简介"
                                                    << "12 关注";
        QTest::newRow("an empty intro is an intro") << "" << qint64(2) << false << ""
                                                    << "12 关注";
        QTest::newRow("no intro, enterprise") << "<none>" << qint64(2) << true << "企业号"
                                              << "已关注";
        QTest::newRow("no intro, type 1") << "<none>" << qint64(1) << false << "个人号"
                                          << "12 关注";
        QTest::newRow("no intro, type 0") << "<none>" << qint64(0) << false << "个人号"
                                          << "12 关注";
        QTest::newRow("no intro, type 7") << "<none>" << qint64(7) << false << "个人号"
                                          << "12 关注";
    }
    void cardLines() {
        QFETCH(QString, intro);
        QFETCH(qint64, type);
        QFETCH(bool, followed);
        MpAccount a = account(1);
        // Assigned only when the row gives an intro, so the unset case really stays unset.
        if (intro != u"<none>") a.intro = intro;
        a.accountType = type;
        a.followed = followed;
        a.fanCount = 12;
        // The model is exercised on its own, with no store or view, by reading its roles directly.
        MpAccountListModel model;
        model.replaceAll({a});
        // QTEST compares against the current row's column of that name.
        QTEST(model.index(0).data(MpAccountListModel::DescriptionRole).toString(), "description");
        QTEST(model.index(0).data(MpAccountListModel::FollowLineRole).toString(), "follow");
    }

    // An article with no account name gets a fallback account label. The reads count is formatted
    // as the number plus a suffix: 25 gives the expected text.
    void articleRowTexts() {
        MpArticle a;
        a.id = 1;
        a.title = QStringLiteral("t");
        MpArticleListModel model;
        model.replaceAll({a});
        QCOMPARE(model.index(0).data(MpArticleListModel::MpNameRole).toString(),
                 QStringLiteral("公众号"));
        QCOMPARE(MpArticleRowDelegate::readsText(25), QStringLiteral("25 阅读"));
    }

    void theProfileHandsOverToTheReaderAMomentLater() {
        OfficialAccountView hub(*m_oa.store, &m_web);
        hub.resize(900, 700);
        hub.show();
        // openAccount presents the profile sheet at once, so it can be read back straight away.
        hub.openAccount(account(DemoOfficialAccounts::kHiking));
        auto* detail = qobject_cast<MpAccountDetailSheet*>(hub.presentedSheet());
        QVERIFY(detail);
        QTRY_COMPARE_WITH_TIMEOUT(detail->feedPage(), MpAccountDetailSheet::FeedPage::articles,
                                  kWait);
        // Guarded, because the profile sheet may be deleted once it closes.
        QPointer<QDialog> closing(detail);
        // The clock starts before the click so the hand-over delay is measured from it.
        QElapsedTimer clock;
        clock.start();
        clickRow(detail->feedList(), 0);
        // The profile goes first; nothing else is up meanwhile.
        QVERIFY(!closing || !closing->isVisible());
        QVERIFY(!hub.presentedSheet());
        QTRY_VERIFY_WITH_TIMEOUT(hub.presentedSheet(), kWait);
        // The reader shows at least 150 ms after the click, not in the same turn of the event
        // loop.
        QVERIFY(clock.elapsed() >= 150);
        auto* reader = qobject_cast<MpArticleReaderSheet*>(hub.presentedSheet());
        QVERIFY(reader);
        // The first row of the hiking account's feed is the prose article. Its title arrives as a
        // seed taken from that row, before the article itself has loaded.
        QCOMPARE(reader->state()->articleId(), DemoOfficialAccounts::kProseArticle);
        QCOMPARE(reader->state()->seed()->title, QStringLiteral("周六路线：西山环线"));
        QTRY_COMPARE_WITH_TIMEOUT(reader->page(), MpArticleReaderSheet::Page::article, kWait);
        // The prose article: its lock notice, and its cover once in the body.
        QTRY_VERIFY_WITH_TIMEOUT(reader->bodyView(), kWait);
        // The checks are made against the body's plan rather than pixels; two picture boxes are
        // expected.
        QCOMPARE(reader->bodyView()->plan().kind, MpArticleBodyPlan::Kind::prose);
        QCOMPARE(reader->bodyView()->pictureBoxes().size(), 2);
        QCOMPARE(unnamedControls(reader), QStringList());
    }

    void theProfileHandsOverToTheConversation() {
        OfficialAccountView hub(*m_oa.store, &m_web);
        hub.show();
        // Here the hub, not the profile sheet, takes over and opens the conversation.
        hub.openAccount(account(DemoOfficialAccounts::kOfficial));
        // The closed sheet may be deleted while the next one opens.
        QPointer<MpAccountDetailSheet> detail =
            qobject_cast<MpAccountDetailSheet*>(hub.presentedSheet());
        QVERIFY(detail);
        QCOMPARE(unnamedControls(detail), QStringList());
        detail->sessionButton()->click();
        // Nothing is presented between the profile closing and the conversation opening.
        QVERIFY(!hub.presentedSheet());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MpSessionSheet*>(hub.presentedSheet()), kWait);
        // The conversation was not opened as a child of the profile, whether or not the profile
        // still exists.
        QVERIFY(!detail || !detail->sessionSheet());
    }

    void theDetailSheetsFactLineAndFollowButton() {
        // The two empty callbacks mean no hand-over target, so this sheet opens its conversation
        // itself, as checked below.
        MpAccountDetailSheet sheet(*m_oa.store, account(DemoOfficialAccounts::kHiking), {}, {},
                                   &m_web);
        sheet.show();
        // The feed starts on its loading page, checked directly after show().
        QCOMPARE(sheet.feedPage(), MpAccountDetailSheet::FeedPage::loading);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.state()->busy(), kWait);
        // The fact line joins the fan count and the account type.
        QCOMPARE(sheet.factText(), QStringLiteral("356 人关注 · 个人"));
        QCOMPARE(sheet.followButton()->text(), QStringLiteral("关注"));
        sheet.followButton()->click();
        // The button stays disabled while the follow request is in flight, then comes back enabled
        // with the followed text.
        QVERIFY(!sheet.followButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(sheet.followButton()->text(), QStringLiteral("已关注"), kWait);
        QVERIFY(sheet.followButton()->isEnabled());
        // The fan count is not bumped locally after following; the fact line stays at 356.
        QCOMPARE(sheet.factText(), QStringLiteral("356 人关注 · 个人"));
        // No conversation callback: the conversation opens over the sheet.
        sheet.sessionButton()->click();
        QVERIFY(qobject_cast<MpSessionSheet*>(sheet.sessionSheet()));
    }

    // --- The conversation -------------------------------------------------------------

    void theMenuBarHasOneDividerLessThanButtons_data() {
        // The demo accounts carry three root menu buttons and one root menu button respectively.
        QTest::addColumn<qint64>("mpId");
        QTest::addColumn<int>("buttons");
        QTest::newRow("three buttons") << DemoOfficialAccounts::kOfficial << 3;
        QTest::newRow("one button") << DemoOfficialAccounts::kHiking << 1;
    }
    void theMenuBarHasOneDividerLessThanButtons() {
        QFETCH(qint64, mpId);
        QFETCH(int, buttons);
        MpSessionSheet sheet(*m_oa.store, account(mpId), &m_web);
        sheet.show();
        // The menu hint shows while the menu loads, and hides once the buttons arrive.
        QCOMPARE(sheet.menuHint()->text(), QStringLiteral("加载菜单…"));
        QCOMPARE(sheet.feedPage(), MpSessionSheet::FeedPage::loading);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.menuButtons().size(), buttons, kWait);
        // A divider sits only between two buttons, so one button gives zero dividers.
        QCOMPARE(sheet.menuDividerCount(), buttons - 1);
        QVERIFY(sheet.menuHint()->isHidden());
        QCOMPARE(sheet.feedPage(), MpSessionSheet::FeedPage::bubbles);
        // Once bubbles show, the feed is scrolled to its end.
        QVERIFY(sheet.feedList()->isAtEnd());
        QCOMPARE(unnamedControls(&sheet), QStringList());
    }

    void aParentButtonOpensItsChildrenWithoutARequest() {
        MpSessionSheet sheet(*m_oa.store, account(DemoOfficialAccounts::kOfficial), &m_web);
        sheet.resize(560, 620);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.menuButtons().size(), 3, kWait);
        // The bubble count is taken before the menu click, to check it later.
        const int bubbles = sheet.state()->feed()->count();
        // The third button has children: it opens a submenu sheet locally.
        sheet.menuButtons().at(2)->click(); // "更多"
        auto* submenu = qobject_cast<MpSubmenuSheet*>(sheet.submenuSheet());
        QVERIFY(submenu);
        // Opening the submenu makes no menu-click request.
        QCOMPARE(m_oa.f.http.callCount(kMenuClick), 0);
        QCOMPARE(submenu->entries().size(), 2);
        QCOMPARE(unnamedControls(submenu), QStringList());
        // Guarded, because the submenu may be deleted once its entry closes it.
        QPointer<QDialog> gone(submenu);
        submenu->entries().at(0)->click(); // "联系我们"
        QVERIFY(!gone || !gone->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state()->feed()->count(), bubbles + 1, kWait);
        // Only the child entry sends a request, carrying that entry's menu id; a single reply
        // bubble follows.
        QCOMPARE(m_oa.f.http.requests(kMenuClick).first().param(QStringLiteral("menuId")),
                 QStringLiteral("131"));
        // The feed scrolls to its end again once the new bubble is in.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.feedList()->isAtEnd(), kWait);
    }

    void theInputBarSendsOnReturn() {
        MpSessionSheet sheet(*m_oa.store, account(DemoOfficialAccounts::kOfficial), &m_web);
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.state()->busy(), kWait);
        // The keyboard button switches from the menu bar to the text input.
        sheet.keyboardButton()->click();
        QVERIFY(sheet.inputMode());
        // Send is disabled while the input is empty and enabled once it holds text.
        QVERIFY(!sheet.sendButton()->isEnabled());
        QTest::keyClicks(sheet.input(), QStringLiteral("hello"));
        QVERIFY(sheet.sendButton()->isEnabled());
        const int bubbles = sheet.state()->feed()->count();
        QTest::keyClick(sheet.input(), Qt::Key_Return);
        // Return sends the text and clears the input in the same call, before any reply arrives.
        QVERIFY(sheet.input()->text().isEmpty());
        // The demo conversation adds three bubbles for one sent message.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state()->feed()->count(), bubbles + 3, kWait);
        // The menu-mode button switches back to the menu bar.
        sheet.menuModeButton()->click();
        QVERIFY(!sheet.inputMode());
    }

    void anArticleBubbleOpensTheReader() {
        MpSessionSheet sheet(*m_oa.store, account(DemoOfficialAccounts::kHiking), &m_web);
        sheet.resize(560, 620);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.feedPage(), MpSessionSheet::FeedPage::bubbles, kWait);
        // Scrolling to the top gives row 0 visible geometry for clickRow, since the feed opens
        // scrolled to its end.
        sheet.feedList()->scrollTo(sheet.state()->feed()->index(0),
                                   QAbstractItemView::PositionAtTop);
        clickRow(sheet.feedList(), 0);
        // The session sheet opens the reader itself, with no hub involved.
        auto* reader = qobject_cast<MpArticleReaderSheet*>(sheet.readerSheet());
        QVERIFY(reader);
        QCOMPARE(reader->state()->articleId(), DemoOfficialAccounts::kProseArticle);
        // A bubble gives no seed, unlike a profile feed row.
        QVERIFY(!reader->state()->seed());
    }

    // --- Reader and comments -------------------------------------------------------------

    void theAccountButtonNeedsALoadedArticleWithAnAccount() {
        // Holds the article reply for 300 ms, so the loading page and the hidden account button
        // can be seen first.
        m_oa.f.http.delayNth(kArticle, 1, 300);
        MpArticleReaderSheet reader(*m_oa.store, DemoOfficialAccounts::kImageArticle, std::nullopt,
                                    &m_web);
        reader.show();
        QCOMPARE(reader.page(), MpArticleReaderSheet::Page::loading);
        QVERIFY(reader.accountButton()->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(reader.page(), MpArticleReaderSheet::Page::article, kWait);
        QVERIFY(!reader.accountButton()->isHidden());
        // Once loaded, the title label shows the article's account name rather than the article
        // title.
        QCOMPARE(reader.titleLabel()->text(), QStringLiteral("Kivo 官方"));
        // The account sheet opens over the reader, and it is given that account.
        reader.openAccount();
        auto* detail = qobject_cast<MpAccountDetailSheet*>(reader.accountSheet());
        QVERIFY(detail);
        QCOMPARE(detail->state()->account().name, QStringLiteral("Kivo 官方"));

        // Every later article request fails. The id 42 only needs a fresh reader, since the reply
        // is forced.
        m_oa.f.http.setReply(kArticle, Reply::failure(QStringLiteral("文章不存在")));
        MpArticleReaderSheet failed(*m_oa.store, 42, std::nullopt, &m_web);
        failed.show();
        QTRY_COMPARE_WITH_TIMEOUT(failed.page(), MpArticleReaderSheet::Page::failed, kWait);
        // A failed load keeps the account button hidden, since no account is known.
        QVERIFY(failed.accountButton()->isHidden());
    }

    void aLongArticleIsTakenApartOffTheGuiThread() {
        // Past the length that goes to the thread pool.
        QString body = QStringLiteral("附件：图 /p/long.jpg\n") + QString(40'000, QChar(u'字'));
        m_oa.f.http.setReply(
            kArticle, Reply::success(QJsonObject{
                          {"id", 9}, {"title", "长文"}, {"contentType", 0}, {"content", body}}));
        MpArticleReaderSheet reader(*m_oa.store, 9, std::nullopt, &m_web);
        reader.show();
        QTRY_VERIFY_WITH_TIMEOUT(reader.bodyView(), kWait);
        // The attachment line is kept out of the prose text, which holds exactly the 40,000
        // characters. It becomes the one picture box instead.
        QCOMPARE(reader.bodyView()->plan().proseText.size(), 40'000);
        QCOMPARE(reader.bodyView()->pictureBoxes().size(), 1);
    }

    void theCommentsButtonShowsTheLargerCount() {
        MpArticleReaderSheet reader(*m_oa.store, DemoOfficialAccounts::kImageArticle, std::nullopt,
                                    &m_web);
        reader.show();
        QTRY_COMPARE_WITH_TIMEOUT(reader.page(), MpArticleReaderSheet::Page::article, kWait);
        // The comments label starts at zero for the image article.
        QCOMPARE(reader.commentsText(), QStringLiteral("评论 0"));
        // The whole label shows: the button is as wide as what it holds.
        const auto labelFits = [&reader] {
            QPushButton* button = reader.commentsButton();
            return button->width() >= button->layout()->sizeHint().width() &&
                   button->height() >= button->layout()->sizeHint().height();
        };
        QTRY_VERIFY_WITH_TIMEOUT(labelFits(), kWait);
        // The comment panel opens as a child of the reader.
        reader.commentsButton()->click();
        auto* panel = qobject_cast<MpArticleCommentPanel*>(reader.commentPanel());
        QVERIFY(panel);
        QCOMPARE(unnamedControls(panel), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(panel->page(), MpArticleCommentPanel::Page::empty, kWait);
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("评论 0"));
        // Holds the first comment post for 300 ms, so the sending state can be checked.
        m_oa.f.http.delayNth(kCommentAdd, 1, 300);
        // The spaces around the text are typed on purpose.
        QTest::keyClicks(panel->input(), QStringLiteral("  first one "));
        QTest::keyClick(panel->input(), Qt::Key_Return);
        // While posting, the send button shows an ellipsis and is disabled.
        QCOMPARE(panel->sendButton()->text(), QStringLiteral("…"));
        QVERIFY(!panel->sendButton()->isEnabled());
        // Return again while the post runs posts nothing more.
        QTest::keyClick(panel->input(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(panel->page(), MpArticleCommentPanel::Page::comments, kWait);
        // The second Return made no request.
        QCOMPARE(m_oa.f.http.callCount(kCommentAdd), 1);
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("评论 1"));
        // Both the panel title and the reader's button move to the new count.
        QCOMPARE(reader.commentsText(), QStringLiteral("评论 1"));
        // The button grows to fit the new label, checked again by polling.
        QTRY_VERIFY_WITH_TIMEOUT(labelFits(), kWait);
        // The input clears only after the post has succeeded.
        QVERIFY(panel->input()->text().isEmpty());
    }

    // --- Following from pasted text ----------------------------------------------------------

    void theScanSheetFollowsFromALink() {
        // Built without a web-view factory.
        MpScanFollowSheet sheet(*m_oa.store);
        sheet.show();
        // Parse stays disabled while the editor is empty, and there is no card before a parse.
        QVERIFY(!sheet.parseButton()->isEnabled());
        QVERIFY(!sheet.cardButton());
        // A detail link naming an account id.
        sheet.editor()->setPlainText(QStringLiteral("zorqim://mp/detail?mpid=102"));
        QVERIFY(sheet.parseButton()->isEnabled());
        sheet.parseButton()->click();
        // The card button appears only after the parse finishes.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.cardButton(), kWait);
        QCOMPARE(sheet.statusLabel()->text(), QStringLiteral("已识别公众号名片"));
        QCOMPARE(sheet.cardButton()->text(), QStringLiteral("关注"));
        QCOMPARE(unnamedControls(&sheet), QStringList());
        sheet.cardButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.statusLabel()->text(), QStringLiteral("关注成功"), kWait);
        // After a follow the card shows the followed text and is disabled, so it cannot be
        // followed again.
        QCOMPARE(sheet.cardButton()->text(), QStringLiteral("已关注"));
        QVERIFY(!sheet.cardButton()->isEnabled());
        QVERIFY(sheet.isVisible()); // the sheet never closes itself
    }

    // --- From a chat's cards ---------------------------------------------------------------------

    void anAccountCardsArticleHopsToTheReader() {
        // The lambda returns this one store for any AppState it is given.
        OfficialAccountsStore* store = m_oa.store.get();
        // Registers the official-account sheets into the pane's sheet table, as a chat pane would.
        PaneSheets sheets;
        addOfficialAccountSheets(
            sheets, [store](AppState&) -> OfficialAccountsStore& { return *store; }, &m_web);
        // The host is the parent for the presenter's dialogs; it is shown so they can be shown.
        QWidget host;
        host.resize(900, 700);
        host.show();
        MessagePaneState pane;
        PaneSheetPresenter presenter(*m_oa.app, pane, sheets, &host);
        presenter.presentMpAccount(
            account(DemoOfficialAccounts::kHiking, QStringLiteral("卡片上的号")));
        auto* detail = qobject_cast<MpAccountDetailSheet*>(presenter.dialog(PaneSheet::MpAccount));
        QVERIFY(detail);
        QTRY_COMPARE_WITH_TIMEOUT(detail->feedPage(), MpAccountDetailSheet::FeedPage::articles,
                                  kWait);
        clickRow(detail->feedList(), 0);
        // Both slots are empty straight after the click, and only the reader slot fills later.
        QVERIFY(!presenter.dialog(PaneSheet::MpAccount));
        QVERIFY(!presenter.dialog(PaneSheet::MpArticle));
        QTRY_VERIFY_WITH_TIMEOUT(presenter.dialog(PaneSheet::MpArticle), kWait);
        auto* reader = qobject_cast<MpArticleReaderSheet*>(presenter.dialog(PaneSheet::MpArticle));
        QVERIFY(reader);
        QCOMPARE(reader->state()->articleId(), DemoOfficialAccounts::kProseArticle);
        // As with a bubble, no seed is passed along on this path.
        QVERIFY(!reader->state()->seed());
        reader->closeButton()->click();
        // Closing the reader clears its slot in the same call.
        QVERIFY(!presenter.dialog(PaneSheet::MpArticle));

        // The conversation opens over the account's sheet there.
        presenter.presentMpAccount(account(DemoOfficialAccounts::kOfficial));
        detail = qobject_cast<MpAccountDetailSheet*>(presenter.dialog(PaneSheet::MpAccount));
        QVERIFY(detail);
        detail->sessionButton()->click();
        // The conversation belongs to the profile sheet, not to a presenter slot.
        QVERIFY(qobject_cast<MpSessionSheet*>(detail->sessionSheet()));
    }
};

// A hand-written main instead of QTEST_MAIN, so the environment and attribute are in place before
// QApplication exists.
int main(int argc, char** argv) {
    // A sheet may make an article's web view; its engine needs these set
    // before the application, and cannot use its sandbox as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt only honours this attribute if it is set before the application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestOfficialAccountView test;
    // qExec gets the command-line arguments, so single test functions and data rows can be picked
    // from the command line.
    return QTest::qExec(&test, argc, argv);
}

#include "test_official_account_view.moc"
