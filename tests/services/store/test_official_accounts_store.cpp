// The official accounts' store against the demo world: the hub's loads,
// an account's detail with its retry rule and follow toggle, the
// conversation's sends and menu answers, an article with likes and
// comments, and following from pasted QR content.

#include "fakezorq/demo_official_accounts.h"
#include "platform/desktop_url_handler.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/official_accounts/mp_account_detail_state.h"
#include "services/store/official_accounts/mp_article_state.h"
#include "services/store/official_accounts/mp_comments_state.h"
#include "services/store/official_accounts/mp_conversation_state.h"
#include "services/store/official_accounts/mp_scan_follow_state.h"
#include "services/store/official_accounts_store.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoOfficialAccounts;
using fakezorq::Reply;
using HubTab = OfficialAccountsStore::HubTab;

namespace {

// Puts the fixed prefix before the path and the fixed suffix after it. The constants below are the
// routes that replies are scripted on and requests are counted by.
QString oaRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}
const QString kRecommend = oaRoute("/mp/app/recommend");
const QString kFollowList = oaRoute("/mp/app/followList");
const QString kDetail = oaRoute("/mp/app/detail");
const QString kFeed = oaRoute("/mp/app/sessionFeed");
const QString kFollow = oaRoute("/mp/app/follow");
const QString kSendMsg = oaRoute("/mp/app/sendMsg");
const QString kSendText = oaRoute("/mp/app/sendText");
const QString kMenuClick = oaRoute("/mp/app/menuClick");
const QString kArticle = oaRoute("/mp/app/article");
const QString kLike = oaRoute("/mp/app/articleLike");
const QString kComments = oaRoute("/mp/app/articleCommentList");
const QString kCommentAdd = oaRoute("/mp/app/articleCommentAdd");
const QString kScanInfo = oaRoute("/mp/scan/info");
const QString kScanConfirm = oaRoute("/mp/scan/confirm");

// A fixed clock in milliseconds, given to the store as nowMs so that locally made feed items get
// known ids. The sent bubble gets kNow, and an auto-reply gets kNow plus its position.
constexpr qint64 kNow = 1'700'000'000'000;

QStringList names(const MpAccountListModel* model) {
    QStringList out;
    for (const MpAccount& a : model->accounts())
        out.append(a.name);
    return out;
}

// Sets only the id and a placeholder name, so a test can tell whether the shown account is this
// one or the server's detail.
MpAccount accountOf(qint64 id) {
    MpAccount a;
    a.id = id;
    a.name = QStringLiteral("给定的号");
    return a;
}

// Compares what each bubble shows, through displayText.
QStringList texts(const MpFeedItemListModel* model) {
    QStringList out;
    for (const MpSessionFeedItem& item : model->items())
        out.append(item.displayText());
    return out;
}

} // namespace

class TestOfficialAccountsStore : public QObject {
    Q_OBJECT

    StoreFixture f;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<OfficialAccountsStore> m_store;
    // Spy on the store's errorRaised. errors() lists the first argument of each emission, in
    // order.
    std::unique_ptr<QSignalSpy> m_errors;

    QStringList errors() const {
        QStringList out;
        for (const QList<QVariant>& call : *m_errors)
            out.append(call.first().toString());
        return out;
    }
    // Both tries of a read (GET, then the form POST) fail with this text.
    void failRead(const QString& path, int firstCall, const QString& text) {
        // For example, firstCall 2 fails calls 2 and 3. Those are the second reload's GET and form
        // POST when the first reload used call 1.
        f.http.replyNth(path, firstCall, Reply::failure(text));
        f.http.replyNth(path, firstCall + 1, Reply::failure(text));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() {
        f.reset();
        m_app = f.signedIn();
        OfficialAccountsStore::Options options;
        // The fixed clock makes the ids of sent bubbles predictable.
        options.nowMs = [] { return kNow; };
        m_store = std::make_unique<OfficialAccountsStore>(options);
        m_errors = std::make_unique<QSignalSpy>(m_store.get(), &OfficialAccountsStore::errorRaised);
        // Cleared after signing in, so request logs and call counts hold only the test's own
        // calls.
        f.http.clearRequests();
    }
    void cleanup() {
        // menuAnswers installs a URL handler that captures its local list by reference. Clearing
        // it here keeps later tests from reaching that list. The spy is then dropped before the
        // store it watches, and the store before the app state.
        setDesktopUrlHandler({});
        m_errors.reset();
        m_store.reset();
        m_app.reset();
    }

    // --- The hub ---------------------------------------------------------------

    void hubTabsHaveTheirRawValues() {
        QCOMPARE(OfficialAccountsStore::rawValue(HubTab::followed), QStringLiteral("followed"));
        QCOMPARE(OfficialAccountsStore::hubTabFromRaw(QStringLiteral("articles")),
                 std::optional<HubTab>(HubTab::articles));
        // Raw names match case-sensitively, so the capitalised name gives no tab.
        QCOMPARE(OfficialAccountsStore::hubTabFromRaw(QStringLiteral("Articles")), std::nullopt);
    }

    void eachLoadFillsItsOwnList() {
        QSignalSpy loading(m_store.get(), &OfficialAccountsStore::hubLoadingChanged);
        // reload() loads only the recommended list. The followed and article lists are read when
        // their tab is chosen, and asynchronously, hence the QTRY waits.
        runTask(m_store->reload());
        QCOMPARE(loading.count(), 2);
        QVERIFY(!m_store->hubLoading());
        // The account behind a mini program is left out.
        QCOMPARE(names(m_store->recommended()),
                 (QStringList{"Kivo 官方", "周末徒步指南", "城市美食地图"}));
        QVERIFY(m_store->followed()->isEmpty());
        m_store->setHubTab(HubTab::followed);
        QTRY_COMPARE_WITH_TIMEOUT(names(m_store->followed()), QStringList{"Kivo 官方"}, 5000);
        // The followed list is read from its first page.
        QCOMPARE(f.http.requests(kFollowList).first().query, QByteArray("pageNumber=1"));
        m_store->setHubTab(HubTab::articles);
        QTRY_COMPARE_WITH_TIMEOUT(m_store->articles()->count(), 6, 5000);
        QCOMPARE(m_store->recommended()->count(), 3);
    }

    void aFailedLoadKeepsTheListAndReports() {
        runTask(m_store->reload());
        // The first reload used call 1, so calls 2 and 3 are this reload's two tries. The list
        // keeps its three accounts, and exactly one alert is raised.
        failRead(kRecommend, 2, QStringLiteral("服务器忙"));
        runTask(m_store->reload());
        QCOMPARE(m_store->recommended()->count(), 3);
        QCOMPARE(errors(), QStringList{"服务器忙"});
        QVERIFY(!m_store->hubLoading());
    }

    void loadsRunSideBySideAndTheFirstToEndClearsLoading() {
        // The recommended read is held for 600 ms while the followed tab's read goes through. A
        // single loading flag covers both, so the followed read ending clears it.
        f.http.delayNth(kRecommend, 1, 600);
        auto slow = m_store->reload();
        m_store->setHubTab(HubTab::followed);
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->followed()->isEmpty(), 5000);
        // The followed list ended first: loading is over though the
        // recommended list is still on its way.
        QVERIFY(!m_store->hubLoading());
        QVERIFY(m_store->recommended()->isEmpty());
        runTask(std::move(slow));
        QCOMPARE(m_store->recommended()->count(), 3);
        QCOMPARE(m_store->hubTab(), HubTab::followed);
    }

    void aHubShownAfreshDropsOlderLoads() {
        f.http.delayNth(kRecommend, 1, 400);
        auto old = m_store->reload();
        // resetHub drops the held reload: its late answer fills nothing, and the tab returns to
        // discover.
        m_store->resetHub();
        runTask(std::move(old));
        QVERIFY(m_store->recommended()->isEmpty());
        QCOMPARE(m_store->hubTab(), HubTab::discover);
    }

    // The root's own store: its failures reach the account store's alert, and
    // signing out leaves nothing of the last user's hub, not even a load on
    // its way.
    void theRootsStoreAlertsAndForgetsTheHubOnLogout() {
        // The store owned by the app state, which has no spy of its own; its failures show up as
        // the account store's error message.
        OfficialAccountsStore* store = m_app->officialAccounts();
        QVERIFY(store);
        runTask(store->reload());
        QCOMPARE(store->recommended()->count(), 3);
        failRead(kRecommend, 2, QStringLiteral("服务器忙"));
        runTask(store->reload());
        QCOMPARE(m_app->account()->errorMessage(), QStringLiteral("服务器忙"));

        store->setHubTab(HubTab::followed);
        QTRY_VERIFY_WITH_TIMEOUT(!store->followed()->isEmpty(), 5000);
        // A failed read is tried twice, so the next read is the fourth.
        f.http.delayNth(kRecommend, 4, 300);
        // Choosing discover starts the held fourth read, so loading is on when logout comes.
        store->setHubTab(HubTab::discover);
        QVERIFY(store->hubLoading());
        runTask(m_app->account()->logout());
        // Logout empties the lists and clears loading at once; the tab stays on discover.
        QVERIFY(store->hubListsEmpty());
        QVERIFY(!store->hubLoading());
        QCOMPARE(store->hubTab(), HubTab::discover);
        // Waits until the held read has reached the server, then checks for 600 ms that its answer
        // fills nothing.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kRecommend), 4, 5000);
        QVERIFY(!QTest::qWaitFor([store] { return !store->hubListsEmpty(); }, 600));
    }

    // --- Account detail ----------------------------------------------------------

    void detailLoadMatrix_data() {
        // A failing detail fails both of its tries, calls 1 and 2.
        QTest::addColumn<bool>("detailFails");
        QTest::addColumn<int>("feedFailures"); // failed feed reads, in order
        QTest::addColumn<bool>("detailShown");
        QTest::addColumn<int>("articles");
        QTest::addColumn<QStringList>("alerts");
        // Every failing row expects at most one alert. When the detail arrives and both feeds
        // fail, the alert is the first feed failure's text. When everything fails, it is the
        // detail's text. A failed detail alone raises none, because its row's retried feed still
        // brings two articles.
        QTest::newRow("both arrive") << false << 0 << true << 2 << QStringList();
        QTest::newRow("the detail fails, the retried feed has articles")
            << true << 0 << false << 2 << QStringList();
        QTest::newRow("the detail arrives, both feeds fail")
            << false << 2 << true << 0 << QStringList{"第1次失败"};
        QTest::newRow("the detail fails and the retry fails too")
            << true << 2 << false << 0 << QStringList{"公众号挂了"};
    }
    void detailLoadMatrix() {
        QFETCH(bool, detailFails);
        QFETCH(int, feedFailures);
        if (detailFails) failRead(kDetail, 1, QStringLiteral("公众号挂了"));
        for (int i = 1; i <= feedFailures; ++i)
            failRead(kFeed, 2 * i - 1, QStringLiteral("第%1次失败").arg(i));
        auto* detail =
            m_store->makeAccountDetail(accountOf(DemoOfficialAccounts::kHiking), m_store.get());
        runTask(detail->load());
        QVERIFY(!detail->busy());
        QTEST(detail->detail().has_value(), "detailShown");
        // Without a detail, shown() falls back to the given account, whose placeholder name is
        // what gets compared.
        QCOMPARE(detail->shown().name,
                 detail->detail() ? QStringLiteral("周末徒步指南") : QStringLiteral("给定的号"));
        QTEST(detail->feed()->count(), "articles");
        QTEST(errors(), "alerts");
    }

    void anEmptyFeedIsNoError() {
        auto* detail =
            m_store->makeAccountDetail(accountOf(DemoOfficialAccounts::kFood), m_store.get());
        // The food account has no articles, which gives an empty feed and no alert.
        runTask(detail->load());
        QVERIFY(detail->feed()->isEmpty());
        QVERIFY(errors().isEmpty());
    }

    void aFollowBeforeTheDetailShowsAtOnceAndTheDetailWinsLater() {
        // The detail answer is held for 700 ms so the follow lands first.
        f.http.delayNth(kDetail, 1, 700);
        MpAccount given = accountOf(DemoOfficialAccounts::kHiking);
        given.fanCount = 3;
        auto* detail = m_store->makeAccountDetail(given, m_store.get());
        auto load = detail->load();
        // The follow alone sets a detail: a copy of the given account, marked followed, with its
        // fan count untouched. The request body carries the account's id, 102, as both id and
        // mpId.
        runTask(detail->toggleFollow());
        QVERIFY(detail->detail());
        QVERIFY(detail->shown().followed);
        QCOMPARE(detail->shown().fanCount, qint64(3)); // a follow changes no count
        QCOMPARE(f.http.requests(kFollow).first().body, QByteArray("id=102&mpId=102"));
        // The late detail then replaces that copy, so followed reads false even though the demo
        // world holds the follow.
        runTask(std::move(load));
        // The server read the account before the follow reached it; what it
        // said then replaces the toggled copy.
        QCOMPARE(detail->shown().name, QStringLiteral("周末徒步指南"));
        QVERIFY(!detail->shown().followed);
        QVERIFY(f.world->officialAccounts().follows(10001, DemoOfficialAccounts::kHiking));
    }

    void aFailedFollowChangesNothing() {
        f.http.setReply(kFollow, Reply::failure(QStringLiteral("关注失败")));
        auto* detail =
            m_store->makeAccountDetail(accountOf(DemoOfficialAccounts::kHiking), m_store.get());
        // A failed follow leaves the detail unset, clears followBusy and raises one alert.
        runTask(detail->toggleFollow());
        QVERIFY(!detail->detail());
        QVERIFY(!detail->followBusy());
        QCOMPARE(errors(), QStringList{"关注失败"});
    }

    // --- Conversation --------------------------------------------------------------

    void repliesTakeTheirPositionsAfterTheSendTime() {
        // The first auto-reply is empty and is dropped. The kept one still takes position two,
        // which gives it id kNow + 2.
        f.http.setReply(kSendMsg,
                        Reply::success(QJsonObject{{"autoReplies", QJsonArray{"", "好的"}}}));
        auto* talk =
            m_store->makeConversation(accountOf(DemoOfficialAccounts::kOfficial), m_store.get());
        runTask(talk->reload());
        const int before = talk->feed()->count();
        // The draft is trimmed to its two characters before sending.
        talk->setDraft(QStringLiteral("  你好 \n"));
        auto send = talk->sendText();
        // The bubble and the empty field come at once.
        QCOMPARE(talk->feed()->count(), before + 1);
        QVERIFY(talk->draft().isEmpty());
        runTask(std::move(send));
        QCOMPARE(talk->feed()->count(), before + 2);
        const MpSessionFeedItem mine = talk->feed()->at(before);
        const MpSessionFeedItem reply = talk->feed()->at(before + 1);
        QCOMPARE(mine.id, kNow);
        QVERIFY(mine.isMine);
        QCOMPARE(mine.text, std::optional<QString>(QStringLiteral("你好")));
        QCOMPARE(reply.id, kNow + 2);
        QVERIFY(!reply.isMine);
        QCOMPARE(reply.msgType, std::optional<QString>(QStringLiteral("mp_text")));
        // The body is the form-encoded UTF-8 of the trimmed text, with fields in name order and
        // mpId 101 for the official account.
        QCOMPARE(f.http.requests(kSendMsg).first().body,
                 QByteArray("content=%E4%BD%A0%E5%A5%BD&mpId=101"));
        QVERIFY(!talk->busy());
    }

    void withoutRepliesTheFeedIsReadAgain() {
        auto* talk =
            m_store->makeConversation(accountOf(DemoOfficialAccounts::kHiking), m_store.get());
        // Without auto-replies, the feed is read a second time after the send.
        runTask(talk->reload());
        talk->setDraft(QStringLiteral("周六见"));
        runTask(talk->sendText());
        QCOMPARE(f.http.callCount(kFeed), 2);
        // The server's copy of the message took the local one's place.
        const MpSessionFeedItem last = talk->feed()->at(talk->feed()->count() - 1);
        QCOMPARE(last.text, std::optional<QString>(QStringLiteral("周六见")));
        QVERIFY(last.isMine);
        QVERIFY(last.id != kNow);
    }

    void aFailedSendKeepsTheBubbleAndTheEmptyField() {
        // Both send routes fail. The local bubble and the cleared draft stay, one alert is raised,
        // and sendMsg is requested twice.
        for (const QString& path : {kSendMsg, kSendText})
            f.http.setReply(path, Reply::failure(QStringLiteral("发送失败")));
        auto* talk =
            m_store->makeConversation(accountOf(DemoOfficialAccounts::kOfficial), m_store.get());
        talk->setDraft(QStringLiteral("在吗"));
        runTask(talk->sendText());
        QCOMPARE(texts(talk->feed()), QStringList{"在吗"});
        QVERIFY(talk->draft().isEmpty());
        QCOMPARE(errors(), QStringList{"发送失败"});
        QCOMPARE(f.http.requests(kSendMsg).size(), 2); // the form, then the query
        QVERIFY(!talk->busy());
    }

    void blankDraftsSendNothing() {
        auto* talk =
            m_store->makeConversation(accountOf(DemoOfficialAccounts::kOfficial), m_store.get());
        // Whitespace only: canSend is false, and sendText makes no request and adds no bubble.
        talk->setDraft(QStringLiteral(" \n\t"));
        QVERIFY(!talk->canSend());
        runTask(talk->sendText());
        QVERIFY(talk->feed()->isEmpty());
        QCOMPARE(f.http.callCount(kSendMsg), 0);
    }

    void menuAnswers_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<qint64>("article"); // 0: none
        QTest::addColumn<QStringList>("bubbles");
        // Type 1 opens its URL, type 3 asks to open its article, and type 2 adds a text bubble.
        // The other rows check that a script link, a local-file link, a missing URL, article 0 and
        // an empty text do none of these.
        QTest::newRow("a web page")
            << QJsonObject{{"menuType", 1}, {"url", "https://kivo.example/a"}}
            << QStringList{"https://kivo.example/a"} << qint64(0) << QStringList();
        QTest::newRow("a script link is ignored")
            << QJsonObject{{"menuType", 1}, {"url", "javascript:alert(1)"}} << QStringList()
            << qint64(0) << QStringList();
        QTest::newRow("a local file is ignored")
            << QJsonObject{{"menuType", 1}, {"url", "file:///etc/passwd"}} << QStringList()
            << qint64(0) << QStringList();
        QTest::newRow("no URL") << QJsonObject{{"menuType", 1}} << QStringList() << qint64(0)
                                << QStringList();
        QTest::newRow("an article") << QJsonObject{{"menuType", 3}, {"articleId", 3001}}
                                    << QStringList() << qint64(3001) << QStringList();
        QTest::newRow("article 0") << QJsonObject{{"menuType", 3}, {"articleId", 0}}
                                   << QStringList() << qint64(0) << QStringList();
        QTest::newRow("a text") << QJsonObject{{"menuType", 2}, {"text", "您好"}} << QStringList()
                                << qint64(0) << QStringList{"您好"};
        QTest::newRow("an empty text") << QJsonObject{{"menuType", 2}, {"text", ""}}
                                       << QStringList() << qint64(0) << QStringList();
    }
    void menuAnswers() {
        QFETCH(QJsonObject, answer);
        QStringList opened;
        // Records each URL the store would open, instead of opening it, and reports success.
        setDesktopUrlHandler([&opened](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        f.http.setReply(kMenuClick, Reply::success(answer));
        auto* talk =
            m_store->makeConversation(accountOf(DemoOfficialAccounts::kOfficial), m_store.get());
        QSignalSpy articles(talk, &MpConversationState::openArticleRequested);
        MpMenuButton button;
        button.id = 13;
        button.name = QStringLiteral("菜单");
        // Button 13 on the official account: the click's query carries menuId 13 and mpId 101.
        runTask(talk->clickMenu(button));
        QTEST(opened, "opened");
        QFETCH(qint64, article);
        QCOMPARE(articles.count(), article ? 1 : 0);
        if (article) QCOMPARE(articles.first().first().toLongLong(), article);
        QTEST(texts(talk->feed()), "bubbles");
        // A text answer's bubble gets the fixed clock's time as its id.
        if (!talk->feed()->isEmpty()) QCOMPARE(talk->feed()->at(0).id, kNow);
        QVERIFY(errors().isEmpty());
        QCOMPARE(f.http.requests(kMenuClick).first().query, QByteArray("menuId=13&mpId=101"));
    }

    void bubblesOpenTheirArticles() {
        MpSessionFeedItem item;
        item.id = 12;
        // articleIdOf takes articleId when it is set, even at 0, and falls back to id when it is
        // unset. Neither gives anything when id is 0: here that yields 12, then 0, then none.
        QCOMPARE(MpConversationState::articleIdOf(item), std::optional<qint64>(12));
        item.articleId = 0;
        QCOMPARE(MpConversationState::articleIdOf(item), std::optional<qint64>(0));
        item.articleId.reset();
        item.id = 0;
        QCOMPARE(MpConversationState::articleIdOf(item), std::nullopt);
    }

    // --- Articles and comments --------------------------------------------------------

    void aFailedFetchShowsTheSeed_data() {
        QTest::addColumn<bool>("seeded");
        QTest::newRow("with a seed") << true;
        QTest::newRow("without one") << false;
    }
    void aFailedFetchShowsTheSeed() {
        QFETCH(bool, seeded);
        // Both tries of the article read fail.
        failRead(kArticle, 1, QStringLiteral("文章不存在"));
        std::optional<MpArticle> seed;
        if (seeded) {
            seed = MpArticle{};
            seed->id = 3001;
            seed->title = QStringLiteral("种子");
            seed->commentCount = 4;
        }
        auto* reader = m_store->makeArticle(3001, seed, m_store.get());
        // loading() is true from construction, before load() is called.
        QVERIFY(reader->loading());
        QVERIFY(!reader->article());
        runTask(reader->load());
        QVERIFY(!reader->loading());
        // On failure, a seed is shown with its comment count of 4. Without a seed there is no
        // article and the count is 0. One alert is raised either way.
        QCOMPARE(reader->article().has_value(), seeded);
        QCOMPARE(reader->commentCount(), seeded ? qint64(4) : qint64(0));
        QCOMPARE(errors(), QStringList{"文章不存在"});
    }

    void likesToggleAfterTheServerAnswers() {
        auto* reader = m_store->makeArticle(DemoOfficialAccounts::kDocumentArticle, std::nullopt,
                                            m_store.get());
        runTask(reader->load());
        const qint64 likes = reader->article()->likeCount;
        // The like waits for the server: liked stays false until the answer, then flips, with the
        // count one higher. The second toggle brings the count back.
        auto like = reader->toggleLike();
        QVERIFY(!reader->article()->liked); // nothing before the answer
        runTask(std::move(like));
        QVERIFY(reader->article()->liked);
        QCOMPARE(reader->article()->likeCount, likes + 1);
        runTask(reader->toggleLike());
        QCOMPARE(reader->article()->likeCount, likes);
        QCOMPARE(f.http.callCount(kArticle), 1); // a like fetches nothing again
        // The body shows that the document article is 3001, sent as both articleId and id.
        QCOMPARE(f.http.requests(kLike).first().body, QByteArray("articleId=3001&id=3001"));
    }

    void unlikingAtZeroStaysAtZero() {
        MpArticle liked;
        liked.id = 3002;
        liked.title = QStringLiteral("t");
        liked.liked = true;
        // Both reads of 3002 fail, so the liked seed, with its default like count, is what gets
        // toggled. Unliking then leaves the count at 0 rather than going below it.
        failRead(kArticle, 1, QStringLiteral("x"));
        auto* reader = m_store->makeArticle(3002, liked, m_store.get());
        runTask(reader->load());
        runTask(reader->toggleLike());
        QCOMPARE(reader->article()->likeCount, qint64(0));
        QVERIFY(!reader->article()->liked);
    }

    void theCommentCountFollowsThePanel() {
        auto* reader = m_store->makeArticle(DemoOfficialAccounts::kDocumentArticle, std::nullopt,
                                            m_store.get());
        runTask(reader->load());
        // The reader's count seeds the panel's title until the comments load. Loading two comments
        // sets both counts to 2, and a sent comment makes them 3.
        reader->setCommentCount(9);
        auto* panel = m_store->makeComments(reader->articleId(), reader, m_store.get());
        QCOMPARE(panel->titleCount(), qint64(9));
        runTask(panel->loadComments());
        QCOMPARE(panel->comments()->count(), 2);
        QCOMPARE(reader->commentCount(), qint64(2));
        QCOMPARE(panel->titleCount(), qint64(2));
        // Spaces around the draft are trimmed before posting, as the request body shows.
        panel->setDraft(QStringLiteral("  好文章  "));
        runTask(panel->sendComment());
        QCOMPARE(f.http.requests(kCommentAdd).first().body,
                 QByteArray("articleId=3001&text=%E5%A5%BD%E6%96%87%E7%AB%A0"));
        QVERIFY(panel->draft().isEmpty());
        QCOMPARE(reader->commentCount(), qint64(3));
        QCOMPARE(reader->shownCommentCount(), qint64(3));
    }

    void returnWhilePostingPostsOnce() {
        // The first post is held for 300 ms. sending() is set as soon as sendComment returns, so
        // the second call posts nothing and the demo world holds one comment.
        f.http.delayNth(kCommentAdd, 1, 300);
        auto* panel =
            m_store->makeComments(DemoOfficialAccounts::kImageArticle, nullptr, m_store.get());
        panel->setDraft(QStringLiteral("一次"));
        auto first = panel->sendComment();
        QVERIFY(panel->sending());
        QVERIFY(!panel->canSend());
        auto second = panel->sendComment();
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(f.http.callCount(kCommentAdd), 1);
        QCOMPARE(f.world->officialAccounts().commentCount(DemoOfficialAccounts::kImageArticle), 1);
    }

    void aFailedPostKeepsTheDraft() {
        // A failed post keeps the draft, clears sending and raises one alert.
        f.http.setReply(kCommentAdd, Reply::failure(QStringLiteral("评论失败")));
        auto* panel = m_store->makeComments(3001, nullptr, m_store.get());
        panel->setDraft(QStringLiteral("留着"));
        runTask(panel->sendComment());
        QCOMPARE(panel->draft(), QStringLiteral("留着"));
        QVERIFY(!panel->sending());
        QCOMPARE(errors(), QStringList{"评论失败"});
    }

    // --- Follow by pasted QR content -----------------------------------------------------

    void pastedTexts_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("ticketCard");
        QTest::addColumn<QStringList>("alerts");
        // Surrounding whitespace is trimmed before a profile link is read. A known account gives a
        // preview, and an unknown one gives a status and an alert. A valid ticket fills the ticket
        // card with its account name; an expired one gives a status and an alert. Unrecognised
        // text gives only a status.
        QTest::newRow("a profile link") << " zorqim://mp/detail?mpid=102 \n"
                                        << "已识别公众号名片"
                                        << "周末徒步指南"
                                        << "" << QStringList();
        QTest::newRow("an unknown account") << "zorqim://mp/detail?mpid=9"
                                            << "公众号不存在"
                                            << ""
                                            << "" << QStringList{"公众号不存在"};
        QTest::newRow("a scan ticket")
            << QString::fromLatin1(DemoOfficialAccounts::kTicket) << "已识别扫码票据，请确认关注"
            << ""
            << "城市美食地图" << QStringList();
        QTest::newRow("an expired ticket") << "https://z.example/s?ticket=ABCDEFGHIJKLMNOPQ"
                                           << "二维码已失效"
                                           << ""
                                           << "" << QStringList{"二维码已失效"};
        QTest::newRow("nothing recognisable") << "你好"
                                              << "无法识别，请粘贴完整二维码内容"
                                              << ""
                                              << "" << QStringList();
    }
    void pastedTexts() {
        QFETCH(QString, raw);
        auto* scan = m_store->makeScanFollow(m_store.get());
        runTask(scan->parse(raw));
        QVERIFY(!scan->busy());
        QTEST(scan->status(), "status");
        // Each row checks the status, the previewed account's name, the ticket card's account name
        // and the alerts, with empty strings standing for none.
        QTEST(scan->previewAccount() ? scan->previewAccount()->name : QString(), "preview");
        QTEST(scan->info() ? scan->info()->mpName.value_or(QString()) : QString(), "ticketCard");
        QTEST(errors(), "alerts");
    }

    void blankTextDoesNothing() {
        auto* scan = m_store->makeScanFollow(m_store.get());
        // Blank input sets no status and sends no request to any /mp/ route.
        runTask(scan->parse(QStringLiteral(" \n ")));
        QVERIFY(scan->status().isEmpty());
        for (const auto& request : f.http.requests())
            QVERIFY(!request.path.contains("/mp/"));
    }

    void followingThePreviewedAccount() {
        auto* scan = m_store->makeScanFollow(m_store.get());
        runTask(scan->parse(QStringLiteral("zorqim://mp/detail?mpid=102")));
        // Following the previewed account sets the success status and marks the preview followed,
        // and the demo world records the follow.
        runTask(scan->followAccount(*scan->previewAccount()));
        QCOMPARE(scan->status(), QStringLiteral("关注成功"));
        QVERIFY(scan->previewAccount()->followed);
        QVERIFY(f.world->officialAccounts().follows(10001, DemoOfficialAccounts::kHiking));
    }

    void confirmingATicketShowsItsAccount() {
        auto* scan = m_store->makeScanFollow(m_store.get());
        runTask(scan->parse(QString::fromLatin1(DemoOfficialAccounts::kTicket)));
        // Confirming posts the ticket as a form field and shows the ticket's account as a followed
        // preview.
        runTask(scan->confirmScan());
        QCOMPARE(scan->status(), QStringLiteral("扫码关注成功"));
        QVERIFY(scan->previewAccount());
        QVERIFY(scan->previewAccount()->followed);
        QCOMPARE(f.http.requests(kScanConfirm).first().body,
                 QByteArray("ticket=KIVO-MP-TICKET-0104-DEMO"));
    }

    // Whatever the sheet started reports its failure to the alert, also when
    // the sheet was closed before the answer came.
    void failuresAfterTheSheetClosedReachTheAlert_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("step"); // "" for the lookup itself
        QTest::addColumn<QString>("expected");
        QTest::newRow("a profile lookup") << "zorqim://mp/detail?mpid=9"
                                          << ""
                                          << "公众号不存在";
        QTest::newRow("a ticket lookup") << "https://z.example/s?ticket=ABCDEFGHIJKLMNOPQ"
                                         << ""
                                         << "二维码已失效";
        QTest::newRow("following") << "zorqim://mp/detail?mpid=102"
                                   << "follow"
                                   << "关注失败";
        QTest::newRow("confirming")
            << QString::fromLatin1(DemoOfficialAccounts::kTicket) << "confirm"
            << "确认失败";
    }
    void failuresAfterTheSheetClosedReachTheAlert() {
        QFETCH(QString, pasted);
        QFETCH(QString, step);
        QFETCH(QString, expected);
        // A guarded pointer, so the state can be deleted the way a closed sheet's is while its
        // work may still be on its way.
        QPointer<MpScanFollowState> scan = m_store->makeScanFollow(m_store.get());
        // With an empty step, the lookup is started and not awaited. Otherwise the lookup
        // completes without an alert, then the follow or confirm is scripted to fail and started.
        if (step.isEmpty()) {
            [[maybe_unused]] auto looking = scan->parse(pasted);
        } else {
            runTask(scan->parse(pasted));
            QVERIFY(errors().isEmpty());
            f.http.setReply(step == u"follow" ? kFollow : kScanConfirm, Reply::failure(expected));
            [[maybe_unused]] auto acting = step == u"follow"
                                               ? scan->followAccount(*scan->previewAccount())
                                               : scan->confirmScan();
        }
        // The state is gone before the failing answer arrives, yet the alert still comes through
        // the store's errorRaised.
        delete scan.data();
        QTRY_COMPARE_WITH_TIMEOUT(errors(), QStringList{expected}, 5000);
    }

    void aTicketWithoutAccountKeepsItsCard() {
        // The ticket info names an account only by mpName, with nothing more about it, and the
        // bare code is read as a ticket.
        f.http.setReply(kScanInfo, Reply::success(QJsonObject{{"mpName", "无号票据"}}));
        auto* scan = m_store->makeScanFollow(m_store.get());
        runTask(scan->parse(QStringLiteral("ABCDEFGHIJKLMNOPQ")));
        f.http.setReply(kScanConfirm, Reply::success());
        // Confirming succeeds without setting a preview account; the card stays and no detail is
        // fetched.
        runTask(scan->confirmScan());
        QCOMPARE(scan->status(), QStringLiteral("扫码关注成功"));
        QVERIFY(!scan->previewAccount());
        QVERIFY(scan->info());
        QCOMPARE(f.http.callCount(kDetail), 0);
    }
};

// Runs with a full application object, calling each test slot in turn with init and cleanup around
// it.
QTEST_MAIN(TestOfficialAccountsStore)
#include "test_official_accounts_store.moc"
