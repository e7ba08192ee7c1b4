/*
 * Tests for building official-account models from JSON: accounts, articles, article comments, menu
 * buttons, session feed items, and scan info as a value type. Each from() returns an empty result
 * when a required id or name is missing or rejected, and rows pin down which key wins when several
 * are present and how strings, numbers and Booleans are coerced. menuChain and depthOf build and
 * measure nested button chains to check the menu depth bound.
 */
#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_article.h"
#include "models/official_accounts/mp_article_comment.h"
#include "models/official_accounts/mp_menu_button.h"
#include "models/official_accounts/mp_scan_info.h"
#include "models/official_accounts/mp_session_feed_item.h"
#include "support/json_literals.h"
#include "support/optional_columns.h"

#include <QJsonArray>
#include <QTest>

using namespace kivo;
using kivo::test::Id;
using kivo::test::jsonObject;
using kivo::test::Text;

namespace {
// A chain of buttons, each the only child of the one before.
QJsonObject menuChain(int levels) {
    // The innermost button gets id levels, and the loop wraps it outward down to id 1. For levels
    // 3 this gives b1 holding b2 holding b3. For levels 1 the loop does not run.
    QJsonObject inner{{"id", levels}, {"name", QStringLiteral("b%1").arg(levels)}};
    for (int i = levels - 1; i >= 1; --i)
        inner = QJsonObject{
            {"id", i}, {"name", QStringLiteral("b%1").arg(i)}, {"children", QJsonArray{inner}}};
    return inner;
}

// Follows only the first child at each level and counts the root as 1, so a lone button has depth
// 1.
int depthOf(const MpMenuButton& button) {
    int depth = 1;
    const MpMenuButton* b = &button;
    while (!b->children.isEmpty()) {
        b = &b->children.first();
        ++depth;
    }
    return depth;
}
} // namespace

class TestOfficialAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void account_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("accountType");
        QTest::addColumn<bool>("verified");
        // A present "id" of 0 rejects the account even though "mpId" is 5, so "id" is read before
        // "mpId" and must be positive.
        QTest::newRow("id 0 stops")
            << QByteArray(R"({"id":0,"mpId":5,"name":"A"})") << Id() << "" << qint64(0) << false;
        // With no name, the trimmed nick is used, and accountType defaults to 1.
        QTest::newRow("mpId and nick")
            << QByteArray(R"({"mpId":5,"nick":" N "})") << Id(5) << "N" << qint64(1) << false;
        QTest::newRow("blank name, no nick")
            << QByteArray(R"({"id":5,"name":"  "})") << Id() << "" << qint64(0) << false;
        QTest::newRow("negative id")
            << QByteArray(R"({"id":-1,"name":"A"})") << Id() << "" << qint64(0) << false;
        QTest::newRow("mpType 2 is enterprise") << QByteArray(R"({"id":1,"name":"A","mpType":2})")
                                                << Id(1) << "A" << qint64(2) << false;
        // The string "3" under accountType wins over the later keys. In the next row a non-numeric
        // "x" is skipped and the lookup falls through to "type".
        QTest::newRow("first type key wins")
            << QByteArray(R"({"id":1,"name":"A","accountType":"3","mpType":2,"type":4})") << Id(1)
            << "A" << qint64(3) << false;
        QTest::newRow("last type key") << QByteArray(R"({"id":1,"name":"A","mpType":"x","type":2})")
                                       << Id(1) << "A" << qint64(2) << false;
        // A Boolean verified decides on its own, even when enterprise is true. enterprise counts
        // only when verified is absent.
        QTest::newRow("Boolean verified decides")
            << QByteArray(R"({"id":1,"name":"A","verified":false,"enterprise":true})") << Id(1)
            << "A" << qint64(1) << false;
        QTest::newRow("enterprise when verified absent")
            << QByteArray(R"({"id":1,"name":"A","enterprise":true})") << Id(1) << "A" << qint64(1)
            << true;
        // Text "1" and number 1 both mean verified; "2" does not.
        QTest::newRow("verified text 1") << QByteArray(R"({"id":1,"name":"A","verified":"1"})")
                                         << Id(1) << "A" << qint64(1) << true;
        QTest::newRow("verified number 1") << QByteArray(R"({"id":1,"name":"A","verified":1})")
                                           << Id(1) << "A" << qint64(1) << true;
        QTest::newRow("verified text 2") << QByteArray(R"({"id":1,"name":"A","verified":"2"})")
                                         << Id(1) << "A" << qint64(1) << false;
    }
    // For rejected rows only the id column is checked; their other columns are placeholders.
    void account() {
        QFETCH(QByteArray, json);
        QFETCH(Id, id);
        const auto a = MpAccount::from(jsonObject(json));
        QCOMPARE(a ? Id(a->id) : Id(), id);
        if (!a) return;
        QTEST(a->name, "name");
        QTEST(a->accountType, "accountType");
        QTEST(a->verified, "verified");
    }

    // The non-numeric "fanCount" is skipped and "fans" supplies 12. "followed" as "1" is true,
    // intro is trimmed, and subjectName wins over companyName. Without these keys, fanCount is 0,
    // followed is false and accountType is 1.
    void accountFields() {
        const auto a = MpAccount::from(jsonObject(R"({"id":1,"name":"A","fanCount":"abc","fans":12,
            "followed":"1","intro":" i ","avatar":"/a","subjectName":"S","companyName":"C",
            "loginname":"l"})"));
        QVERIFY(a);
        QCOMPARE(a->fanCount, 12);
        QVERIFY(a->followed);
        QCOMPARE(a->intro, Text("i"));
        QCOMPARE(a->avatar, Text("/a"));
        QCOMPARE(a->enterpriseName, Text("S"));
        QCOMPARE(a->loginname, Text("l"));
        const auto bare = MpAccount::from(jsonObject(R"({"id":1,"name":"A"})"));
        QCOMPARE(bare->fanCount, 0);
        QVERIFY(!bare->followed);
        QCOMPARE(bare->accountType, 1);
    }

    // An article needs a positive id, which can come from articleId, and a title that is not
    // blank. contentType defaults to 1. viewCount is preferred over readCount, and both accept
    // numeric strings.
    void article_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("id");
        QTest::addColumn<qint64>("contentType");
        QTest::addColumn<qint64>("viewCount");
        QTest::newRow("articleId")
            << QByteArray(R"({"articleId":3,"title":"T"})") << Id(3) << qint64(1) << qint64(0);
        QTest::newRow("blank title")
            << QByteArray(R"({"id":3,"title":" "})") << Id() << qint64(0) << qint64(0);
        QTest::newRow("no title") << QByteArray(R"({"id":3,"summary":"S"})") << Id() << qint64(0)
                                  << qint64(0);
        QTest::newRow("id 0 stops") << QByteArray(R"({"id":0,"articleId":3,"title":"T"})") << Id()
                                    << qint64(0) << qint64(0);
        QTest::newRow("readCount") << QByteArray(R"({"id":3,"title":"T","readCount":40})") << Id(3)
                                   << qint64(1) << qint64(40);
        QTest::newRow("viewCount first")
            << QByteArray(R"({"id":3,"title":"T","viewCount":"7","readCount":40})") << Id(3)
            << qint64(1) << qint64(7);
        QTest::newRow("video kind") << QByteArray(R"({"id":3,"title":"T","contentType":"3"})")
                                    << Id(3) << qint64(3) << qint64(0);
    }
    void article() {
        QFETCH(QByteArray, json);
        QFETCH(Id, id);
        const auto a = MpArticle::from(jsonObject(json));
        QCOMPARE(a ? Id(a->id) : Id(), id);
        if (!a) return;
        QTEST(a->contentType, "contentType");
        QTEST(a->viewCount, "viewCount");
    }

    void articleFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("mpId");
        QTest::addColumn<Text>("summary");
        QTest::addColumn<Text>("cover");
        QTest::addColumn<Text>("content");
        QTest::addColumn<Text>("media");
        QTest::addColumn<Text>("mpName");
        QTest::addColumn<Text>("mpAvatar");
        QTest::addColumn<Text>("createTime");
        // Each field takes its first listed key: mpId over mpid, summary over digest, cover over
        // coverUrl, content over html, mediaUrl over mediaPath, mpName over name, mpAvatar over
        // avatar, createtime over createTime and time.
        QTest::newRow("first keys")
            << QByteArray(R"({"id":1,"title":"T","mpId":2,"mpid":3,"summary":"s","digest":"d",
                "cover":"/c","coverUrl":"/u","content":"<p>x</p>","html":"h","mediaUrl":"/m",
                "mediaPath":"/p","mpName":"M","name":"N","mpAvatar":"/ma","avatar":"/a",
                "createtime":"t1","createTime":"t2","time":"t3"})")
            << Id(2) << Text("s") << Text("/c") << Text("<p>x</p>") << Text("/m") << Text("M")
            << Text("/ma") << Text("t1");
        // With the first keys absent, the later ones are used, including "thumb" for the cover and
        // the numeric string "3" for mpid.
        QTest::newRow("later keys")
            << QByteArray(R"({"id":1,"title":"T","mpid":"3","digest":"d","thumb":"/t","html":"h",
                "mediaPath":"/p","name":"N","avatar":"/a","time":"t3"})")
            << Id(3) << Text("d") << Text("/t") << Text("h") << Text("/p") << Text("N")
            << Text("/a") << Text("t3");
        // createTime being present as null stops the lookup, so "time" is never used and
        // createTime stays empty.
        QTest::newRow("present null time decides")
            << QByteArray(R"({"id":1,"title":"T","createTime":null,"time":"t3"})") << Id() << Text()
            << Text() << Text() << Text() << Text() << Text() << Text();
    }
    void articleFields() {
        QFETCH(QByteArray, json);
        const auto a = MpArticle::from(jsonObject(json));
        QVERIFY(a);
        QTEST(a->mpId, "mpId");
        QTEST(a->summary, "summary");
        QTEST(a->cover, "cover");
        QTEST(a->content, "content");
        QTEST(a->mediaURL, "media");
        QTEST(a->mpName, "mpName");
        QTEST(a->mpAvatar, "mpAvatar");
        QTEST(a->createTime, "createTime");
    }

    // The string "1" reads as liked, the string "5" is parsed as a count, and the fractional 2.5
    // gives a commentCount of 2.
    void articleFlagsAndCounts() {
        const auto a =
            MpArticle::from(jsonObject(R"({"id":1,"title":"T","liked":"1","needFollow":true,
            "likeCount":"5","commentCount":2.5})"));
        QVERIFY(a->liked);
        QVERIFY(a->needFollow);
        QCOMPARE(a->likeCount, 5);
        QCOMPARE(a->commentCount, 2);
    }

    void articleComment() {
        // A present id of 0 rejects the comment even though commentId is 4, and a negative
        // commentId is rejected too.
        QVERIFY(!MpArticleComment::from(jsonObject(R"({"id":0,"commentId":4})")));
        QVERIFY(!MpArticleComment::from(jsonObject(R"({"commentId":-4})")));
        // Ids given as strings are parsed. The blank "text" is skipped in favour of "content". A
        // null "createtime" decides, so createTime is empty even though "createTime" is "t".
        const auto c = MpArticleComment::from(jsonObject(R"({"commentId":"4","uid":"8","nick":"n",
            "text":" ","content":"c","likeCount":3,"liked":true,"createtime":null,
            "createTime":"t"})"));
        QVERIFY(c);
        QCOMPARE(c->id, 4);
        QCOMPARE(c->uid, Id(8));
        QCOMPARE(c->nick, Text("n"));
        QCOMPARE(c->text, Text("c"));
        QCOMPARE(c->likeCount, 3);
        QVERIFY(c->liked);
        QCOMPARE(c->createTime, Text());
    }

    void menuButton() {
        // Unlike other models, a button accepts an id of 0 or a negative one, but it needs some id
        // and a name that is not blank. The name is trimmed.
        const auto zero = MpMenuButton::from(jsonObject(R"({"id":0,"name":" Go "})"));
        QVERIFY(zero);
        QCOMPARE(zero->id, 0);
        QCOMPARE(zero->name, u"Go"_qs);
        QCOMPARE(MpMenuButton::from(jsonObject(R"({"menuId":-7,"name":"x"})"))->id, -7);
        QVERIFY(!MpMenuButton::from(jsonObject(R"({"name":"x"})")));
        QVERIFY(!MpMenuButton::from(jsonObject(R"({"id":1,"name":" "})")));

        // One non-object entry in children discards the whole list, not just that entry.
        const auto mixed = MpMenuButton::from(jsonObject(
            R"({"id":1,"name":"m","children":[{"id":2,"name":"a"},{"id":3,"name":"b"},4]})"));
        QVERIFY(mixed->children.isEmpty());

        // The child {"id":3} has no name and is dropped, so children[1] is the button with id 4.
        // menuType accepts the string "2" and falls back to "type", and "text" fills content.
        const auto tree = MpMenuButton::from(jsonObject(R"({"id":1,"name":"m","menuType":"2",
            "children":[{"id":2,"name":"a","type":1,"url":"/u","text":"t"},{"id":3},
            {"id":4,"name":"c","children":[{"id":5,"name":"d"}]}]})"));
        QCOMPARE(tree->menuType, 2);
        QCOMPARE(tree->children.size(), 2);
        QCOMPARE(tree->children[0].id, 2);
        QCOMPARE(tree->children[0].menuType, 1);
        QCOMPARE(tree->children[0].url, Text("/u"));
        QCOMPARE(tree->children[0].content, Text("t"));
        QCOMPARE(tree->children[1].children.size(), 1);
        QCOMPARE(tree->children[1].children[0].name, u"d"_qs);

        // Equality and hashing see the whole tree.
        auto changed = *tree;
        changed.children[1].children[0].name = QStringLiteral("e");
        QVERIFY(!(changed == *tree));
        QVERIFY(qHash(changed) != qHash(*tree));
    }

    // A chain deeper than kMaxDepth still yields a button, cut to kMaxDepth levels. Even 2000
    // levels is cut to that depth.
    void menuDepthIsBounded_data() {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("depth");
        QTest::newRow("within the bound") << 3 << 3;
        QTest::newRow("at the bound") << MpMenuButton::kMaxDepth << MpMenuButton::kMaxDepth;
        QTest::newRow("one past the bound")
            << MpMenuButton::kMaxDepth + 1 << MpMenuButton::kMaxDepth;
        QTest::newRow("far past the bound") << 2000 << MpMenuButton::kMaxDepth;
    }
    void menuDepthIsBounded() {
        QFETCH(int, levels);
        const auto button = MpMenuButton::from(menuChain(levels));
        QVERIFY(button);
        QTEST(depthOf(*button), "depth");
    }

    // Without an id, the fallback position becomes the id, and a fallback of 0 rejects the item. A
    // present id is kept even when it is 0 or negative, and a non-numeric id falls through to
    // articleId.
    void feedItemId_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("fallback");
        QTest::addColumn<Id>("id");
        QTest::newRow("position as id") << QByteArray(R"({"title":"t"})") << qint64(3) << Id(3);
        QTest::newRow("fallback 0") << QByteArray(R"({"title":"t"})") << qint64(0) << Id();
        QTest::newRow("negative id kept") << QByteArray(R"({"id":-4})") << qint64(0) << Id(-4);
        QTest::newRow("id 0 kept") << QByteArray(R"({"id":0,"articleId":5})") << qint64(2) << Id(0);
        QTest::newRow("articleId")
            << QByteArray(R"({"id":"x","articleId":"5"})") << qint64(2) << Id(5);
    }
    void feedItemId() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, fallback);
        QFETCH(Id, id);
        const auto item = MpSessionFeedItem::from(jsonObject(json), fallback);
        QCOMPARE(item ? Id(item->id) : Id(), id);
    }

    // A Boolean mine decides over msgType. Text "1" also marks an item as mine, as does msgType
    // "user" after trimming. An item is an article when contentType is 1, msgType is
    // image_article, or articleId is non-zero.
    void feedItemKinds_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("article");
        QTest::newRow("Boolean mine decides")
            << QByteArray(R"({"mine":false,"msgType":"user_text"})") << false << false;
        QTest::newRow("mine 2 with user")
            << QByteArray(R"({"mine":2,"msgType":"user"})") << true << false;
        QTest::newRow("mine text 1")
            << QByteArray(R"({"mine":"1","msgType":"mp_text"})") << true << false;
        QTest::newRow("mp_text") << QByteArray(R"({"msgType":"mp_text"})") << false << false;
        QTest::newRow("padded user") << QByteArray(R"({"msgType":" user "})") << true << false;
        QTest::newRow("content type 1")
            << QByteArray(R"({"articleId":0,"contentType":1})") << false << true;
        QTest::newRow("image_article")
            << QByteArray(R"({"msgType":"image_article"})") << false << true;
        QTest::newRow("article id") << QByteArray(R"({"articleId":"9"})") << false << true;
        QTest::newRow("nothing of an article")
            << QByteArray(R"({"articleId":0,"contentType":0,"msgType":"mp_text"})") << false
            << false;
    }
    void feedItemKinds() {
        QFETCH(QByteArray, json);
        // A fallback of 1 means items without an id are still built, so every row reaches the
        // checks.
        const auto item = MpSessionFeedItem::from(jsonObject(json), 1);
        QVERIFY(item);
        QTEST(item->isMine, "mine");
        QTEST(item->isArticle(), "article");
    }

    // coverUrl fills cover, content fills text, and publishTime fills createTime. displayText
    // falls back from title to text, then to summary, then to the fixed word "消息".
    void feedItemFields() {
        const auto item = MpSessionFeedItem::from(jsonObject(R"({"id":1,"title":"T","summary":"S",
            "coverUrl":"/c","content":"x","publishTime":"p"})"),
                                                  1);
        QCOMPARE(item->cover, Text("/c"));
        QCOMPARE(item->text, Text("x"));
        QCOMPARE(item->createTime, Text("p"));
        QCOMPARE(item->displayText(), u"T"_qs);

        MpSessionFeedItem edited = *item;
        edited.title = QString();
        QCOMPARE(edited.displayText(), u"x"_qs);
        edited.text.reset();
        QCOMPARE(edited.displayText(), u"S"_qs);
        edited.summary = QString();
        QCOMPARE(edited.displayText(), u"消息"_qs);
    }

    // Copies compare equal and hash the same, and changing a single field such as action breaks
    // equality.
    void scanInfoIsAValue() {
        MpScanInfo a{QStringLiteral("t"), 5,           std::nullopt, std::nullopt,
                     std::nullopt,        std::nullopt};
        MpScanInfo b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.action = QStringLiteral("follow");
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(TestOfficialAccounts)
#include "test_official_accounts.moc"
