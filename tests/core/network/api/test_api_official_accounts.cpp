// Official accounts: discovery, articles, the conversation and menu, and
// following by a scan ticket, against the local server.
#include "network/api/api_official_accounts.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/task_runner.h"

#include <QTest>

#include <functional>

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorText;
using kivo::test::jsonValue;
using kivo::test::runTask;

namespace {

using Operation = std::function<QCoro::Task<>()>;

// Every operation that reads in two steps (GET, then a form POST), by name,
// with its result dropped.
Operation readOperation(const QByteArray& name) {
    using namespace APIService;
    // Built once, on the first call. Each lambda awaits its API call and drops the result, so
    // every read fits the same Operation signature whatever it returns.
    static const QHash<QByteArray, Operation> operations{
        {"recommend", []() -> QCoro::Task<> { co_await mpRecommend(1); }},
        {"follow list", []() -> QCoro::Task<> { co_await mpFollowList(2); }},
        {"detail", []() -> QCoro::Task<> { co_await mpDetail(10086); }},
        {"article", []() -> QCoro::Task<> { co_await mpArticle(77); }},
        {"comments", []() -> QCoro::Task<> { co_await mpArticleComments(77, 1); }},
        {"feed items", []() -> QCoro::Task<> { co_await mpSessionFeedItems(5, 1); }},
        {"feed", []() -> QCoro::Task<> { co_await mpSessionFeed(5, 1); }},
        {"menu", []() -> QCoro::Task<> { co_await mpMenu(5); }},
        {"menu click", []() -> QCoro::Task<> { co_await mpMenuClick(5, 31); }},
    };
    // An unknown name gives an empty std::function. Calling it would throw std::bad_function_call,
    // so the names in the data rows must match these keys.
    return operations.value(name);
}

Operation postOperation(const QByteArray& name) {
    using namespace APIService;
    // These lambdas return the API task directly, so each of these calls must yield a task that
    // converts to QCoro::Task<>.
    static const QHash<QByteArray, Operation> operations{
        {"follow", [] { return mpFollow(42); }},
        {"unfollow", [] { return mpUnfollow(42); }},
        {"like", [] { return mpArticleLike(77); }},
        {"comment", [] { return mpArticleCommentAdd(77, QStringLiteral("  好文 ")); }},
        {"scan confirm", [] { return mpScanConfirm(QStringLiteral("t+1")); }},
    };
    return operations.value(name);
}

// These are the smallest answers that the detail and article reads accept. The returned id need
// not match the one requested: the detail row asks for 10086 and is answered with id 42.
const QByteArray kAccount("{\"id\": 42, \"name\": \"A\"}");
const QByteArray kArticle("{\"id\": 77, \"title\": \"T\"}");

} // namespace

class TestAPIOfficialAccounts : public QObject {
    Q_OBJECT

private:
    // Started once by initTestCase and reset by init before every test function and data row.
    kivo::test::APIFixture m_fx;

    // Reduces the accounts to their ids, in order, so the filtered lists can be compared as plain
    // numbers.
    QList<qint64> accountIds(const QList<MpAccount>& accounts) {
        QList<qint64> ids;
        for (const auto& account : accounts)
            ids.append(account.id);
        return ids;
    }

private Q_SLOTS:
    // A failed QVERIFY in initTestCase stops the whole run, so no test runs without the server.
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

    // Parameters are written as the request lines show them. detail sends the id as both id and
    // mpId, and article as both articleId and id.
    void twoStepReads_data() {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("data"); // an answer the operation accepts
        QTest::newRow("recommend") << QByteArray("recommend") << QByteArray("/mp/app/recommend")
                                   << QByteArray("pageNumber=1") << QByteArray("[]");
        QTest::newRow("follow list")
            << QByteArray("follow list") << QByteArray("/mp/app/followList")
            << QByteArray("pageNumber=2") << QByteArray("[]");
        QTest::newRow("detail") << QByteArray("detail") << QByteArray("/mp/app/detail")
                                << QByteArray("id=10086&mpId=10086") << kAccount;
        QTest::newRow("article") << QByteArray("article") << QByteArray("/mp/app/article")
                                 << QByteArray("articleId=77&id=77") << kArticle;
        QTest::newRow("comments") << QByteArray("comments")
                                  << QByteArray("/mp/app/articleCommentList")
                                  << QByteArray("articleId=77&pageNumber=1") << QByteArray("[]");
        // "feed items" and "feed" use the same path and parameters. They differ only in how the
        // answer is read (see feedItemsTakeTheirPositionAsFallbackId and feedAsArticles).
        QTest::newRow("feed items") << QByteArray("feed items") << QByteArray("/mp/app/sessionFeed")
                                    << QByteArray("mpId=5&pageNumber=1") << QByteArray("[]");
        QTest::newRow("feed") << QByteArray("feed") << QByteArray("/mp/app/sessionFeed")
                              << QByteArray("mpId=5&pageNumber=1") << QByteArray("[]");
        QTest::newRow("menu") << QByteArray("menu") << QByteArray("/mp/app/menu")
                              << QByteArray("mpId=5") << QByteArray("[]");
        // The menu click answer is {} rather than [], since its result is one object.
        QTest::newRow("menu click") << QByteArray("menu click") << QByteArray("/mp/app/menuClick")
                                    << QByteArray("menuId=31&mpId=5") << QByteArray("{}");
    }
    // The GET with the suffix; after it fails, the same parameters once as a
    // form POST; the POST's error when both fail.
    void twoStepReads() {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, data);
        // Builds the suffixed route. The posts rows show such routes as
        // "/myzorq/mp/app/follow.zorq_x".
        const QString route = m_fx.route(QString::fromLatin1(path), PathSuffix::zorq);
        const QByteArray get = "GET " + route.toUtf8() + '?' + params;
        // A GET carries the parameters after '?'. The server records a POST's form body after a
        // space, with the same parameter text.
        const QByteArray post = "POST " + route.toUtf8() + ' ' + params;

        // When the GET succeeds, no POST is sent.
        m_fx.server.setReply(route, Reply::success(jsonValue(data)));
        QVERIFY(runTask(readOperation(operation)()).value);
        QCOMPARE(m_fx.sent(), QList<QByteArray>{get});

        m_fx.server.clearRequests();
        // The first request on this route fails with 405. The fallback POST goes to the same
        // suffixed route, not a bare one.
        m_fx.server.failNth(route, 1, 405);
        QVERIFY(runTask(readOperation(operation)()).value);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{get, post}));

        m_fx.server.clearRequests();
        // The GET gets "get refused" and the POST "post refused". Only the POST's error reaches
        // the caller.
        m_fx.server.setReplies(route, {Reply::failure(QStringLiteral("get refused")),
                                       Reply::failure(QStringLiteral("post refused"))});
        QCOMPARE(apiErrorText(runTask(readOperation(operation)())), QStringLiteral("post refused"));
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{get, post}));
    }

    // Each write is one form POST to its suffixed route. A plus in the ticket is encoded as %2B.
    void posts_data() {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("follow") << QByteArray("follow")
                                << QByteArray("POST /myzorq/mp/app/follow.zorq_x id=42&mpId=42");
        QTest::newRow("unfollow") << QByteArray("unfollow")
                                  << QByteArray(
                                         "POST /myzorq/mp/app/unfollow.zorq_x id=42&mpId=42");
        QTest::newRow("like") << QByteArray("like")
                              << QByteArray(
                                     "POST /myzorq/mp/app/articleLike.zorq_x articleId=77&id=77");
        // The comment text "  好文 " is sent untrimmed. The two leading blanks become %20%20 and the
        // trailing one %20.
        QTest::newRow("comment kept as given")
            << QByteArray("comment")
            << QByteArray("POST /myzorq/mp/app/articleCommentAdd.zorq_x "
                          "articleId=77&text=%20%20%E5%A5%BD%E6%96%87%20");
        QTest::newRow("scan confirm")
            << QByteArray("scan confirm")
            << QByteArray("POST /myzorq/mp/scan/confirm.zorq_x ticket=t%2B1");
    }
    // One form POST each; a refusal comes back as it is, with no retry.
    void posts() {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, request);
        // The default reply answers every route. Each operation runs twice to show that repeated
        // calls send identical requests.
        m_fx.server.setDefaultReply(Reply::success());
        QVERIFY(runTask(postOperation(operation)()).value);
        QVERIFY(runTask(postOperation(operation)()).value);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{request, request}));

        m_fx.server.clearRequests();
        // The refusal message becomes the error text, after a single request.
        m_fx.server.setDefaultReply(Reply::failure(QStringLiteral("已关注")));
        QCOMPARE(apiErrorText(runTask(postOperation(operation)())), QStringLiteral("已关注"));
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // "mini_shop" is dropped while "the_mini_one" is kept, so a loginname is not judged by whether
    // "mini" appears anywhere in it. Row 2 has no loginname and is dropped for its intro alone.
    // The row without an id is dropped too.
    void accountListsDropMiniPrograms() {
        const QByteArray rows(
            "[{\"id\": 1, \"name\": \"a\", \"loginname\": \"mini_shop\"},"
            " {\"id\": 2, \"name\": \"b\", \"intro\": \"本号由小程序运营团队维护\"},"
            " {\"id\": 3, \"name\": \"c\", \"loginname\": \"the_mini_one\"},"
            " {\"id\": 4, \"name\": \"d\"}, {\"name\": \"no id\"}]");
        m_fx.server.setReply(m_fx.route("/mp/app/recommend", PathSuffix::zorq),
                             Reply::success(jsonValue(rows)));
        // followList wraps the same rows in a list member and gives the same filtered result.
        m_fx.server.setReply(m_fx.route("/mp/app/followList", PathSuffix::zorq),
                             Reply::success(QJsonObject{{"list", jsonValue(rows)}}));
        QCOMPARE(accountIds(*runTask(APIService::mpRecommend(1)).value), (QList<qint64>{3, 4}));
        QCOMPARE(accountIds(*runTask(APIService::mpFollowList(1)).value), (QList<qint64>{3, 4}));
        // An object with no rows yields an empty list rather than an error.
        m_fx.server.setReply(m_fx.route("/mp/app/recommend", PathSuffix::zorq),
                             Reply::success(jsonValue("{\"total\": 3}")));
        QVERIFY(runTask(APIService::mpRecommend(1)).value->isEmpty());
    }

    // An mpId is sent only when positive. 0 and negative ids are left out, like no id at all.
    void discoverArticles_data() {
        QTest::addColumn<qint64>("mpId"); // -1: none
        QTest::addColumn<QByteArray>("params");
        QTest::newRow("no account") << qint64(-1) << QByteArray("pageNumber=1");
        QTest::newRow("account 0") << qint64(0) << QByteArray("pageNumber=1");
        QTest::newRow("negative account") << qint64(-5) << QByteArray("pageNumber=1");
        QTest::newRow("account 42") << qint64(42) << QByteArray("mpId=42&pageNumber=1");
    }
    // Discovery in two steps, then the inbox (page only) in two steps.
    void discoverArticles() {
        QFETCH(qint64, mpId);
        QFETCH(QByteArray, params);
        const QString discover = m_fx.route("/mp/app/discoverArticles", PathSuffix::zorq);
        const QString inbox = m_fx.route("/mp/app/inbox", PathSuffix::zorq);
        // This one reply answers both the discover GET and the discover POST with 500. The inbox
        // GET then gets 404, and its POST succeeds.
        m_fx.server.setReply(discover, Reply::raw(500, "x"));
        m_fx.server.setReplies(
            inbox, {Reply::raw(404, "y"), Reply::success(jsonValue("[" + kArticle + ", 5]"))});
        const auto outcome = runTask(APIService::mpDiscoverArticles(
            1, mpId == -1 ? std::nullopt : std::optional<qint64>(mpId)));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 1);
        QCOMPARE(outcome.value->first().id, 77);
        // Four requests in this order. The inbox gets only the page, never the mpId.
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"GET " + discover.toUtf8() + '?' + params,
                                                 "POST " + discover.toUtf8() + ' ' + params,
                                                 "GET " + inbox.toUtf8() + "?pageNumber=1",
                                                 "POST " + inbox.toUtf8() + " pageNumber=1"}));
    }

    // Every route fails with 500 by default, and the inbox POST is refused with "inbox". That last
    // error is the one thrown, after all four requests.
    void discoverArticlesThrowTheFourthError() {
        m_fx.server.setDefaultReply(Reply::raw(500, "x"));
        m_fx.server.setReplies(m_fx.route("/mp/app/inbox", PathSuffix::zorq),
                               {Reply::raw(404, "y"), Reply::failure(QStringLiteral("inbox"))});
        QCOMPARE(apiErrorText(runTask(APIService::mpDiscoverArticles(1))), QStringLiteral("inbox"));
        QCOMPARE(m_fx.sent().size(), 4);
    }

    // Accepted shapes are the fields themselves, an account or article member, or such a member
    // under an inner data object. Any other shape gives the "does not exist" error.
    void detailAndArticle_data() {
        QTest::addColumn<bool>("article");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("id"); // -1: the "does not exist" error
        QTest::newRow("account fields") << false << kAccount << qint64(42);
        QTest::newRow("account member in inner data")
            << false << QByteArray("{\"data\": {\"account\": " + kAccount + "}}") << qint64(42);
        QTest::newRow("empty account answer") << false << QByteArray("{}") << qint64(-1);
        // An account member that is a number counts as no account.
        QTest::newRow("account member not an object")
            << false << QByteArray("{\"account\": 42}") << qint64(-1);
        QTest::newRow("article fields") << true << kArticle << qint64(77);
        QTest::newRow("article member")
            << true << QByteArray("{\"article\": " + kArticle + "}") << qint64(77);
        QTest::newRow("article member in inner data")
            << true << QByteArray("{\"data\": {\"article\": " + kArticle + "}}") << qint64(77);
        // A number or a list is not an article and gives the "does not exist" error.
        QTest::newRow("number") << true << QByteArray("5") << qint64(-1);
        QTest::newRow("list") << true << QByteArray("[" + kArticle + "]") << qint64(-1);
    }
    void detailAndArticle() {
        QFETCH(bool, article);
        QFETCH(QByteArray, data);
        QFETCH(qint64, id);
        m_fx.server.setDefaultReply(Reply::success(jsonValue(data)));
        if (article) {
            const auto outcome = runTask(APIService::mpArticle(77));
            if (id < 0)
                QCOMPARE(apiErrorText(outcome), QStringLiteral("文章不存在"));
            else
                QCOMPARE(outcome.value->id, id);
        } else {
            const auto outcome = runTask(APIService::mpDetail(42));
            if (id < 0)
                QCOMPARE(apiErrorText(outcome), QStringLiteral("公众号不存在"));
            else
                QCOMPARE(outcome.value->id, id);
        }
        // Each case sends one request. A missing account or article is raised after a successful
        // read, so no fallback POST follows.
        QCOMPARE(m_fx.sent().size(), 1);
    }

    void comments() {
        m_fx.server.setReply(
            m_fx.route("/mp/app/articleCommentList", PathSuffix::zorq),
            Reply::success(jsonValue("[{\"id\": 3, \"text\": \"b\"}, {\"id\": 0}, {\"id\": 1, "
                                     "\"text\": \"a\"}]")));
        const auto outcome = runTask(APIService::mpArticleComments(77, 1));
        QList<qint64> ids;
        for (const auto& comment : *outcome.value)
            ids.append(comment.id);
        // The comment with id 0 is dropped. The others keep the server's order, 3 before 1,
        // without sorting.
        QCOMPARE(ids, (QList<qint64>{3, 1}));
    }

    void feedItemsTakeTheirPositionAsFallbackId() {
        m_fx.server.setReply(
            m_fx.route("/mp/app/sessionFeed", PathSuffix::zorq),
            Reply::success(jsonValue("{\"list\": [{\"id\": 40, \"text\": \"a\"}, {\"text\": "
                                     "\"b\"}, 7, {\"text\": \"c\"}]}")));
        const auto outcome = runTask(APIService::mpSessionFeedItems(5, 1));
        QList<qint64> ids;
        for (const auto& item : *outcome.value)
            ids.append(item.id);
        // A missing id falls back to the 1-based position among the object rows. "b" is second and
        // gets 2. The number 7 is skipped, and "c" becomes third and gets 3.
        QCOMPARE(ids, (QList<qint64>{40, 2, 3}));
    }

    // Only the first two rows survive. The first uses articleId 12 as its id, and mpId 5 comes
    // from the request. The row with articleId 0 is dropped despite its id 9, and the
    // image_article and mp_text rows are dropped too.
    void feedAsArticles() {
        const QByteArray rows(
            "[{\"articleId\": 12, \"title\": \"t12\", \"contentType\": 4, \"summary\": \"s\"},"
            " {\"contentType\": 1, \"id\": 7, \"text\": \"\", \"summary\": \"sum7\"},"
            " {\"msgType\": \"image_article\", \"id\": 0},"
            " {\"articleId\": 0, \"contentType\": 1, \"id\": 9},"
            " {\"msgType\": \"mp_text\", \"contentType\": 0, \"id\": 5}]");
        m_fx.server.setReply(m_fx.route("/mp/app/sessionFeed", PathSuffix::zorq),
                             Reply::success(jsonValue(rows)));
        const auto outcome = runTask(APIService::mpSessionFeed(5, 1));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 2);
        const MpArticle& first = outcome.value->at(0);
        QCOMPARE(first.id, 12);
        QCOMPARE(first.mpId, 5);
        QCOMPARE(first.title, QStringLiteral("t12"));
        QCOMPARE(first.contentType, 4);
        QCOMPARE(first.summary, QStringLiteral("s"));
        QCOMPARE(first.mediaURL, std::nullopt);
        const MpArticle& second = outcome.value->at(1);
        QCOMPARE(second.id, 7);
        // With empty text, the title falls back to the summary "sum7".
        QCOMPARE(second.title, QStringLiteral("sum7"));
        QCOMPARE(second.contentType, 1);
        // Missing members leave viewCount at 0 and liked false.
        QCOMPARE(second.viewCount, 0);
        QVERIFY(!second.liked);
    }

    // The title is taken from text, then the summary, then "消息". A contentType of 0 or absent
    // reads as 1, while 2 is kept.
    void feedArticleTitles_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("contentType");
        QTest::newRow("text") << QByteArray(
                                     "{\"articleId\": 1, \"text\": \"tx\", \"summary\": \"s\"}")
                              << "tx" << qint64(1);
        QTest::newRow("nothing") << QByteArray("{\"articleId\": 1, \"contentType\": 0}") << "消息"
                                 << qint64(1);
        QTest::newRow("content type 2")
            << QByteArray("{\"articleId\": 1, \"contentType\": 2}") << "消息" << qint64(2);
    }
    void feedArticleTitles() {
        QFETCH(QByteArray, row);
        QFETCH(QString, title);
        QFETCH(qint64, contentType);
        m_fx.server.setReply(m_fx.route("/mp/app/sessionFeed", PathSuffix::zorq),
                             Reply::success(jsonValue("[" + row + "]")));
        const auto outcome = runTask(APIService::mpSessionFeed(5, 1));
        QCOMPARE(outcome.value->size(), 1);
        QCOMPARE(outcome.value->first().title, title);
        QCOMPARE(outcome.value->first().contentType, contentType);
    }

    // Reply texts come from list rows, then the single reply member. An object row gives its
    // trimmed content, or its text when the content is empty. Numbers become text, and empty
    // objects add nothing.
    void sendMessageReplies_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("replies");
        QTest::newRow("objects then reply")
            << QByteArray("{\"replies\": [{\"content\": \"  ok  \"}, {\"content\": \"\", \"text\": "
                          "\"thanks\"}, {\"content\": 5}, {}], \"reply\": \"bye\"}")
            << QStringList{"ok", "thanks", "5", "bye"};
        // A list mixing strings and objects yields no replies at all.
        QTest::newRow("mixed list gives nothing")
            << QByteArray("{\"autoReplies\": [\"a\", {\"content\": \"b\"}]}") << QStringList{};
        // An inner data object, even one with no reply members, is read instead of the outer
        // members, so nothing comes back.
        QTest::newRow("inner data object wins over outer members")
            << QByteArray("{\"replies\": [\"r\"], \"replyList\": [\" q \", \"\"], \"autoReplies\": "
                          "[\"a\"], \"data\": {\"x\": 1}}")
            << QStringList{};
        // Inside data, autoReplies come first, then replyList, then replies. Plain strings are
        // kept as they are, blanks and empty strings included, unlike trimmed object content.
        QTest::newRow("inner data object")
            << QByteArray("{\"data\": {\"replies\": [\"r\"], \"replyList\": [\" q \", \"\"], "
                          "\"autoReplies\": [{\"content\": 2.5}]}}")
            << QStringList{"2.5", " q ", "", "r"};
        // A null answer succeeds with no replies.
        QTest::newRow("nothing") << QByteArray("null") << QStringList{};
    }
    void sendMessageReplies() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, replies);
        m_fx.server.setReply(m_fx.route("/mp/app/sendMsg", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::mpSendMsg(5, QStringLiteral("hi")));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, replies);
        // One POST with the content and mpId, and no fallback after a success.
        QCOMPARE(m_fx.sent(),
                 QList<QByteArray>{"POST /myzorq/mp/app/sendMsg.zorq_x content=hi&mpId=5"});
    }

    void sendMessageChain() {
        const QString sendMsg = m_fx.route("/mp/app/sendMsg", PathSuffix::zorq);
        const QString sendText = m_fx.route("/mp/app/sendText", PathSuffix::zorq);
        // sendMsg is refused, so the client POSTs the same form to sendText. Its reply "t" becomes
        // the result.
        m_fx.server.setReply(sendMsg, Reply::failure(QStringLiteral("a")));
        m_fx.server.setReply(sendText, Reply::success(jsonValue("{\"reply\": \"t\"}")));
        auto outcome = runTask(APIService::mpSendMsg(5, QStringLiteral("hi")));
        QCOMPARE(*outcome.value, QStringList{"t"});
        QCOMPARE(m_fx.sent(),
                 (QList<QByteArray>{"POST /myzorq/mp/app/sendMsg.zorq_x content=hi&mpId=5",
                                    "POST /myzorq/mp/app/sendText.zorq_x content=hi&mpId=5"}));

        m_fx.server.clearRequests();
        m_fx.server.setReply(sendText, Reply::raw(404, "x"));
        // This time sendText fails with 404 too. The third step is a GET to sendMsg with the
        // parameters in the query, and its 502 is the error reported.
        m_fx.server.setReplies(sendMsg,
                               {Reply::failure(QStringLiteral("a")), Reply::raw(502, "get")});
        outcome = runTask(APIService::mpSendMsg(5, QStringLiteral("hi")));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("HTTP 502"));
        QCOMPARE(m_fx.sent().last(),
                 QByteArray("GET /myzorq/mp/app/sendMsg.zorq_x?content=hi&mpId=5"));
        QCOMPARE(m_fx.sent().size(), 3);
    }

    // Buttons come from a top-level list, a buttons member, or buttons under inner data. A list
    // holding anything but objects is not used.
    void menu_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        const QByteArray buttons("[{\"id\": 1, \"name\": \"A\"}, {\"id\": 2, \"name\": \"B\"}]");
        QTest::newRow("list") << buttons << QStringList{"A", "B"};
        QTest::newRow("buttons member")
            << QByteArray("{\"buttons\": " + buttons + "}") << QStringList{"A", "B"};
        QTest::newRow("inner data buttons")
            << QByteArray("{\"data\": {\"buttons\": " + buttons + "}}") << QStringList{"A", "B"};
        // The list row {"x":1} gives no named button, and the sibling buttons member is not read,
        // so the result is empty.
        QTest::newRow("list rows without buttons") << QByteArray("{\"list\": [{\"x\": 1}], "
                                                                 "\"buttons\": " +
                                                                 buttons + "}")
                                                   << QStringList{};
        // The number 3 voids the whole buttons list, so even button A is lost.
        QTest::newRow("buttons with a number") << QByteArray("{\"buttons\": [{\"id\": 1, \"name\": "
                                                             "\"A\"}, 3]}")
                                               << QStringList{};
        // An empty but valid inner buttons list decides the result. The outer buttons are not
        // consulted.
        QTest::newRow("empty inner buttons decide")
            << QByteArray("{\"data\": {\"buttons\": []}, \"buttons\": " + buttons + "}")
            << QStringList{};
        // An inner list holding a number is passed over, so the outer buttons are used. Compare
        // the row before.
        QTest::newRow("mixed inner buttons fall through")
            << QByteArray("{\"data\": {\"buttons\": [3]}, \"buttons\": " + buttons + "}")
            << QStringList{"A", "B"};
        // A bare number gives an empty menu, still as a success.
        QTest::newRow("nothing") << QByteArray("7") << QStringList{};
    }
    void menu() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, names);
        m_fx.server.setReply(m_fx.route("/mp/app/menu", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::mpMenu(5));
        QVERIFY(outcome.value);
        QStringList got;
        for (const auto& button : *outcome.value)
            got.append(button.name);
        QCOMPARE(got, names);
    }

    // menuType is read before type, and a text articleId "88" becomes 88. text is read before
    // content, and members may sit under inner data.
    void menuClick_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("menuType");
        QTest::addColumn<qint64>("articleId"); // -1: none
        QTest::addColumn<QString>("content");  // empty: none
        QTest::addColumn<QString>("url");      // empty: none
        QTest::newRow("article by type")
            << QByteArray("{\"type\": 3, \"articleId\": \"88\"}") << qint64(3) << qint64(88) << ""
            << "";
        // menuType 1 wins over type 3, and no articleId is reported.
        QTest::newRow("menuType first") << QByteArray("{\"menuType\": 1, \"type\": 3, \"url\": "
                                                      "\"javascript:alert(1)\"}")
                                        << qint64(1) << qint64(-1) << ""
                                        << "javascript:alert(1)";
        QTest::newRow("content when no text")
            << QByteArray("{\"data\": {\"content\": \"c\"}}") << qint64(0) << qint64(-1) << "c"
            << "";
        QTest::newRow("text first")
            << QByteArray("{\"text\": \"t\", \"content\": \"c\"}") << qint64(0) << qint64(-1) << "t"
            << "";
        // A null answer gives menuType 0 and leaves every optional empty.
        QTest::newRow("empty") << QByteArray("null") << qint64(0) << qint64(-1) << ""
                               << "";
    }
    // A link comes back as data, whatever its scheme: opening it is the
    // caller's decision.
    void menuClick() {
        QFETCH(QByteArray, data);
        QFETCH(qint64, menuType);
        QFETCH(qint64, articleId);
        QFETCH(QString, content);
        QFETCH(QString, url);
        m_fx.server.setReply(m_fx.route("/mp/app/menuClick", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::mpMenuClick(5, 31));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->menuType, menuType);
        // A -1 or an empty string in the row stands for nullopt, so the optional fields can be
        // compared directly.
        QCOMPARE(outcome.value->articleId,
                 articleId < 0 ? std::nullopt : std::optional<qint64>(articleId));
        QCOMPARE(outcome.value->content,
                 content.isEmpty() ? std::nullopt : std::optional<QString>(content));
        QCOMPARE(outcome.value->url, url.isEmpty() ? std::nullopt : std::optional<QString>(url));
    }

    // The expected column lists only the members to set on MpScanInfo. id stands in for mpId, name
    // for mpName, intro for mpIntro, and mpaction for action.
    void scanInfo_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected"); // the record without the ticket
        QTest::newRow("second keys")
            << QByteArray("{\"id\": 9, \"name\": \"N\", \"mpaction\": \"f\"}")
            << QByteArray("{\"mpId\": 9, \"mpName\": \"N\", \"action\": "
                          "\"f\"}");
        // The text mpId "9" is read as 9 and preferred over the numeric id 3.
        QTest::newRow("text id") << QByteArray("{\"mpId\": \"9\", \"id\": 3}")
                                 << QByteArray("{\"mpId\": 9}");
        // An mpId of 0 is kept rather than falling back to id 3.
        QTest::newRow("id 0 is kept")
            << QByteArray("{\"mpId\": 0, \"id\": 3}") << QByteArray("{\"mpId\": 0}");
        // An empty mpName falls back to name. Where both are present, action wins over mpaction.
        QTest::newRow("empty name falls back")
            << QByteArray("{\"data\": {\"mpName\": \"\", \"name\": \"M\", \"mpAvatar\": \"/a\", "
                          "\"intro\": \"i\", \"action\": \"x\", \"mpaction\": \"y\"}}")
            << QByteArray("{\"mpName\": \"M\", \"mpAvatar\": \"/a\", \"mpIntro\": \"i\", "
                          "\"action\": \"x\"}");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        // A list or a number yields a record holding only the ticket.
        QTest::newRow("list") << QByteArray("[{\"id\": 9}]") << QByteArray("{}");
        QTest::newRow("number") << QByteArray("9") << QByteArray("{}");
    }
    void scanInfo() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        m_fx.server.setReply(m_fx.route("/mp/scan/info", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::mpScanInfo(QStringLiteral("tk 1")));
        QVERIFY(outcome.value);
        const QJsonObject e = kivo::test::jsonObject(expected);
        MpScanInfo want;
        want.ticket = QStringLiteral("tk 1");
        // Builds the expected record from the JSON. Each key present sets its field, and absent
        // keys leave the field at its default.
        if (e.contains("mpId")) want.mpId = e.value("mpId").toInteger();
        // Each pair holds a key and a pointer to the matching member of want, so one loop fills
        // four fields.
        for (const auto& [key, field] :
             {std::pair{"mpName", &want.mpName}, std::pair{"mpAvatar", &want.mpAvatar},
              std::pair{"mpIntro", &want.mpIntro}, std::pair{"action", &want.action}})
            if (e.contains(QLatin1StringView(key)))
                *field = e.value(QLatin1StringView(key)).toString();
        QCOMPARE(*outcome.value, want);
        // The scan lookup starts with a form POST, where the two-step reads start with a GET. The
        // blank in "tk 1" is sent as %20.
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"POST /myzorq/mp/scan/info.zorq_x ticket=tk%201"});
    }

    void scanInfoFallsBackToGet() {
        const QString route = m_fx.route("/mp/scan/info", PathSuffix::zorq);
        // The POST fails with 500, and the GET with the ticket in the query supplies the answer,
        // with id read as mpId.
        m_fx.server.setReplies(route, {Reply::raw(500, "x"),
                                       Reply::success(jsonValue("{\"id\": 4, \"name\": \"n\"}"))});
        auto outcome = runTask(APIService::mpScanInfo(QStringLiteral("t")));
        QCOMPARE(outcome.value->mpId, 4);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{"POST /myzorq/mp/scan/info.zorq_x ticket=t",
                                                 "GET /myzorq/mp/scan/info.zorq_x?ticket=t"}));
        m_fx.server.clearRequests();
        m_fx.server.setReplies(route,
                               {Reply::raw(500, "x"), Reply::failure(QStringLiteral("票据无效"))});
        // When the fallback GET is refused, its message "票据无效" is the error reported.
        outcome = runTask(APIService::mpScanInfo(QStringLiteral("t")));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("票据无效"));
    }
};

QTEST_GUILESS_MAIN(TestAPIOfficialAccounts)
#include "test_api_official_accounts.moc"
