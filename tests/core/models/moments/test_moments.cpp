/*
 * Tests cover the moment records. parseMomentMediaPaths turns JSON or text into media paths, and
 * predicates classify path kinds. MomentItem::from and MomentComment::from read fields from
 * alternative keys, and URL helpers resolve relative paths against a resource base. init resets
 * the defaults and points kivo.resTarget at kRes, so res() builds the URL a relative path is
 * expected to resolve to. Later cases check that records compare and hash by value, and that from
 * returns a record whatever kinds of JSON value sit under its known keys.
 */
#include "models/moments/moment_item.h"
#include "models/moments/moment_media_paths.h"
#include "settings/user_defaults.h"
#include "support/json_literals.h"
#include "support/optional_columns.h"
#include "support/test_env.h"

#include <QTest>

using namespace kivo;
using kivo::test::Id;
using kivo::test::jsonObject;
using kivo::test::jsonValue;
using kivo::test::Text;

namespace {
// One base serves two purposes: stored as the resource target with a trailing slash, and used here
// to form the expected URLs.
const QString kRes = QStringLiteral("https://res.kivo.test");
// The path is expected to begin with a slash; for example, "/p/1.jpg" gives kRes followed by
// /p/1.jpg.
QUrl res(const char* path) {
    return QUrl(kRes + QLatin1StringView(path));
}
} // namespace

class TestMoments : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        // Set after the reset, so every slot resolves relative media paths against kRes.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"), kRes + u'/');
    }

    // Text is handled in tiers. null, NULL, blank text and bracket pairs give nothing. Text
    // beginning with a bracket must parse as a JSON array or gives nothing. Other text is split on
    // commas, with pieces trimmed and kept only if they pass the likely-path check. Arrays take
    // trimmed string elements, or from an object the first non-blank of url, img, path or src,
    // with path ahead of src. Duplicates are kept; numbers and unlikely paths are dropped.
    void mediaPaths_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("text null") << QJsonValue(u"null"_qs) << QStringList{};
        QTest::newRow("text []") << QJsonValue(u"[]"_qs) << QStringList{};
        QTest::newRow("blank text") << QJsonValue(u" \n "_qs) << QStringList{};
        QTest::newRow("NULL is no path") << QJsonValue(u"NULL"_qs) << QStringList{};
        QTest::newRow("bracket pair with a space") << QJsonValue(u"[ ]"_qs) << QStringList{};
        QTest::newRow("JSON array text")
            << QJsonValue(u"[\"/m/a.jpg\", {\"url\": \"/m/b.png\"}, 5, \"x\"]"_qs)
            << QStringList{"/m/a.jpg", "/m/b.png"};
        QTest::newRow("bracketed text that is not JSON")
            << QJsonValue(u"[a.jpg, b.jpg]"_qs) << QStringList{};
        QTest::newRow("JSON object text")
            << QJsonValue(u"{\"url\":\"/a.jpg\"}"_qs) << QStringList{};
        QTest::newRow("comma list by extension")
            << QJsonValue(u" a.jpg , b.mp4 "_qs) << QStringList{"a.jpg", "b.mp4"};
        QTest::newRow("comma list drops braces")
            << QJsonValue(u"/a/b, {x}"_qs) << QStringList{"/a/b"};
        QTest::newRow("comma list empty pieces")
            << QJsonValue(u",/a.jpg,,  ,/b.png,"_qs) << QStringList{"/a.jpg", "/b.png"};
        QTest::newRow("single path text")
            << QJsonValue(u" /m/1.jpg "_qs) << QStringList{"/m/1.jpg"};
        QTest::newRow("array of texts, trimmed, duplicates kept")
            << jsonValue(R"([" /a.jpg ","/a.jpg","/"])") << QStringList{"/a.jpg", "/a.jpg"};
        QTest::newRow("object keys in order")
            << jsonValue(
                   R"([{"url":" ","img":null,"path":"/p/x.png","src":"/s.png"},{"src":"/s.gif"}])")
            << QStringList{"/p/x.png", "/s.gif"};
        QTest::newRow("object without a path")
            << jsonValue(R"([{"name":"a.jpg"}])") << QStringList{};
        // The inner array and the string holding array text are both elements of the outer array,
        // and neither is expanded.
        QTest::newRow("nested arrays are not entered")
            << QJsonValue(QJsonArray{QJsonArray{u"/a.jpg"_qs}, u"[\"/b.jpg\"]"_qs})
            << QStringList{};
        QTest::newRow("http without slash")
            << jsonValue(R"(["httpfoo"])") << QStringList{"httpfoo"};
        QTest::newRow("number") << jsonValue("5") << QStringList{};
        QTest::newRow("object") << jsonValue(R"({"url":"/a.jpg"})") << QStringList{};
        QTest::newRow("null") << jsonValue("null") << QStringList{};
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList{};
    }
    void mediaPaths() {
        QFETCH(QJsonValue, value);
        QTEST(parseMomentMediaPaths(value), "paths");
    }

    // The likely check rejects a bare slash even when padded, braces even around a slash, a bare
    // word and the text null. It accepts known media extensions and a lowercase http prefix, but
    // not an uppercase one. Extension checks ignore case and do not require the extension at the
    // end, so query and fragment suffixes do not hide it, and /a.mp4.jpg counts as both kinds.
    void pathKinds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("likely");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("image");
        QTest::newRow("picture with query") << "photo.JPG?size=2" << true << false << true;
        QTest::newRow("capital video") << "movie.MOV" << true << true << false;
        QTest::newRow("both extensions") << "/a.mp4.jpg" << true << true << true;
        QTest::newRow("webm in the middle") << "x.webm#t=1" << true << true << false;
        QTest::newRow("heic") << "p.heic" << true << false << true;
        QTest::newRow("slash alone") << "/" << false << false << false;
        QTest::newRow("padded slash") << " / " << false << false << false;
        QTest::newRow("bare word") << "x" << false << false << false;
        QTest::newRow("http prefix") << "httpfoo" << true << false << false;
        QTest::newRow("capital HTTP") << "HTTPFOO" << false << false << false;
        QTest::newRow("brace with slash") << "{/a}" << false << false << false;
        QTest::newRow("null text") << "null" << false << false << false;
    }
    void pathKinds() {
        QFETCH(QString, path);
        QTEST(isLikelyMomentMediaPath(path), "likely");
        QTEST(isMomentVideoPath(path), "video");
        QTEST(hasMomentImageExt(path), "image");
    }

    // The first present id key decides, so id 0 yields no item instead of falling through to
    // momentId. An id that cannot be read as a number is passed over. Negative ids are accepted.
    void momentId_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("id");
        QTest::newRow("id 0 stops") << QByteArray(R"({"id":0,"momentId":5})") << Id();
        QTest::newRow("momentId") << QByteArray(R"({"momentId":5})") << Id(5);
        QTest::newRow("id as text") << QByteArray(R"({"id":"12"})") << Id(12);
        QTest::newRow("negative id") << QByteArray(R"({"id":-3})") << Id(-3);
        QTest::newRow("unreadable id passes on")
            << QByteArray(R"({"id":"x","momentId":6})") << Id(6);
        QTest::newRow("no id") << QByteArray(R"({"text":"hi"})") << Id();
    }
    void momentId() {
        QFETCH(QByteArray, json);
        QFETCH(Id, id);
        const auto m = MomentItem::from(jsonObject(json));
        QCOMPARE(m ? Id(m->id) : Id(), id);
    }

    // Media keys are tried in order, and a present key decides even when null, so images set to
    // null hides imgs. imgs is read ahead of pics, and pics may be comma-separated text.
    void momentMediaKeys_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("present null images hides imgs")
            << QByteArray(R"({"id":1,"images":null,"imgs":["/a.jpg"]})") << QStringList{};
        QTest::newRow("imgs") << QByteArray(R"({"id":1,"imgs":["/a.jpg"],"pics":"/b.jpg"})")
                              << QStringList{"/a.jpg"};
        QTest::newRow("picList") << QByteArray(R"({"id":1,"picList":[{"url":"/c.png"}]})")
                                 << QStringList{"/c.png"};
        QTest::newRow("pics as text")
            << QByteArray(R"({"id":1,"pics":"/a.jpg,/b.png"})") << QStringList{"/a.jpg", "/b.png"};
        QTest::newRow("none") << QByteArray(R"({"id":1})") << QStringList{};
    }
    void momentMediaKeys() {
        QFETCH(QByteArray, json);
        QTEST(MomentItem::from(jsonObject(json))->imagePaths, "paths");
    }

    // liked is consulted first when present and not null. Booleans, the number 1, and the text yes
    // or true in any case and with padding count as liked. The text 2 or no decides false without
    // consulting likers. Only when liked is absent or null is the signed-in uid looked for among
    // likes, and only if every entry is an object. likeCount prefers a readable likeCount key,
    // otherwise the length of likes, or likes itself when it is a number.
    void momentLiked_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("me");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("likeCount");
        QTest::newRow("likers hold me") << QByteArray(R"({"id":1,"likes":[{"uid":9},{"uid":"5"}]})")
                                        << Id(5) << true << qint64(2);
        QTest::newRow("likers without me")
            << QByteArray(R"({"id":1,"likes":[{"uid":9},{"uid":5}]})") << Id(7) << false
            << qint64(2);
        QTest::newRow("no signed-in user")
            << QByteArray(R"({"id":1,"likes":[{"uid":9},{"uid":5}]})") << Id() << false
            << qint64(2);
        QTest::newRow("bare numbers are not likers")
            << QByteArray(R"({"id":1,"likes":[5,9]})") << Id(5) << false << qint64(2);
        QTest::newRow("mixed likers")
            << QByteArray(R"({"id":1,"likes":[{"uid":5},9]})") << Id(5) << false << qint64(2);
        QTest::newRow("text YES") << QByteArray(R"({"id":1,"liked":"YES"})") << Id() << true
                                  << qint64(0);
        QTest::newRow("text true")
            << QByteArray(R"({"id":1,"liked":" True "})") << Id() << true << qint64(0);
        QTest::newRow("text 2") << QByteArray(R"({"id":1,"liked":"2","likes":[{"uid":5}]})")
                                << Id(5) << false << qint64(1);
        QTest::newRow("text no ignores likers")
            << QByteArray(R"({"id":1,"liked":"no","likes":[{"uid":5}]})") << Id(5) << false
            << qint64(1);
        QTest::newRow("null falls to likers")
            << QByteArray(R"({"id":1,"liked":null,"likes":[{"uid":5}]})") << Id(5) << true
            << qint64(1);
        QTest::newRow("Boolean false decides")
            << QByteArray(R"({"id":1,"liked":false,"likes":[{"uid":5}]})") << Id(5) << false
            << qint64(1);
        QTest::newRow("number 1") << QByteArray(R"({"id":1,"liked":1})") << Id() << true
                                  << qint64(0);
        QTest::newRow("likeCount before likes")
            << QByteArray(R"({"id":1,"likeCount":"7","likes":[{"uid":5}]})") << Id() << false
            << qint64(7);
        QTest::newRow("unreadable likeCount passes on")
            << QByteArray(R"({"id":1,"likeCount":"x","likes":3})") << Id() << false << qint64(3);
    }
    void momentLiked() {
        QFETCH(QByteArray, json);
        QFETCH(Id, me);
        const auto m = MomentItem::from(jsonObject(json), me);
        QVERIFY(m);
        QTEST(m->liked, "liked");
        QTEST(m->likeCount, "likeCount");
    }

    // Comments that are not objects or lack an id are dropped, and commentId and content serve as
    // fallback keys. With no count key, commentCount is the number of comments kept. A count key
    // overrides the list length, and a comments value that is not an array yields none.
    void momentComments() {
        const auto m = MomentItem::from(jsonObject(R"({"id":1,"comments":[
            {"id":1,"text":"a"},{"text":"no id"},5,{"commentId":"3","content":"c"}]})"));
        QCOMPARE(m->comments.size(), 2);
        QCOMPARE(m->comments[0].text, Text("a"));
        QCOMPARE(m->comments[1].id, 3);
        QCOMPARE(m->comments[1].text, Text("c"));
        QCOMPARE(m->commentCount, 2);

        const auto counted = MomentItem::from(
            jsonObject(R"({"id":1,"commentCount":10,"comments":[{"id":1},{"id":2}]})"));
        QCOMPARE(counted->commentCount, 10);
        QCOMPARE(counted->comments.size(), 2);

        const auto notList = MomentItem::from(jsonObject(R"({"id":1,"comments":{"id":1}})"));
        QVERIFY(notList->comments.isEmpty());
        QCOMPARE(notList->commentCount, 0);
    }

    // A path with a video extension among the media becomes videoURL. photoPaths leaves it out,
    // and imageURLs resolves only the picture against kRes.
    void momentVideoFromMedia() {
        const auto m = MomentItem::from(jsonObject(R"({"id":1,"images":["/p/1.jpg","/v/2.MP4"]})"));
        QCOMPARE(m->videoURL, Text("/v/2.MP4"));
        QCOMPARE(m->photoPaths(), QStringList{"/p/1.jpg"});
        QCOMPARE(m->imageURLs(), QList<QUrl>{res("/p/1.jpg")});
        QCOMPARE(m->resolvedVideoURL(), std::optional<QUrl>(res("/v/2.MP4")));
    }

    // videoURL keeps the first non-blank key, trimmed. resolvedVideoURL keeps absolute addresses
    // and resolves relative ones against kRes. When the stored address cannot form a usable URL,
    // it falls back to a video path found among the media.
    void momentVideoKeys_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Text>("videoURL");
        QTest::addColumn<std::optional<QUrl>>("resolved");
        using U = std::optional<QUrl>;
        QTest::newRow("videoUrl first")
            << QByteArray(R"({"id":1,"videoUrl":" /v/a.mp4 ","video":"/v/b.mp4"})")
            << Text("/v/a.mp4") << U(res("/v/a.mp4"));
        QTest::newRow("second key") << QByteArray(R"({"id":1,"videoUrl":" ","video":"/v/b.mp4"})")
                                    << Text("/v/b.mp4") << U(res("/v/b.mp4"));
        QTest::newRow("absolute address kept")
            << QByteArray("{\"id\":1,\"videoUrl\":\"https://cdn.test/v.mp4\"}")
            << Text("https://cdn.test/v.mp4") << U(QUrl("https://cdn.test/v.mp4"));
        QTest::newRow("unresolvable address falls back to media")
            << QByteArray("{\"id\":1,\"videoUrl\":\"http://\",\"images\":[\"/v/c.m4v\"]}")
            << Text("http://") << U(res("/v/c.m4v"));
        QTest::newRow("no video") << QByteArray(R"({"id":1,"images":["/p/1.jpg"]})") << Text()
                                  << U();
    }
    void momentVideoKeys() {
        QFETCH(QByteArray, json);
        const auto m = MomentItem::from(jsonObject(json));
        QTEST(m->videoURL, "videoURL");
        QTEST(m->resolvedVideoURL(), "resolved");
    }

    // Empty text, a scheme with no host and video paths are all left out, while absolute addresses
    // pass through unchanged.
    void momentImageURLsSkipUnresolvable() {
        MomentItem m;
        m.imagePaths = {"/a.jpg", "", "http://", "https://cdn.test/b.png", "/v.mp4"};
        QCOMPARE(m.imageURLs(), (QList<QUrl>{res("/a.jpg"), QUrl("https://cdn.test/b.png")}));
    }

    // Each field takes the first of its keys that yields a readable, non-blank value. The first
    // row fills every first choice. The second row leaves those unreadable, null or blank so later
    // keys show through, with the text "5" read as a number for msgType and a number rendered as
    // text for createTime.
    void momentFieldKeys_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("uid");
        QTest::addColumn<Text>("nick");
        QTest::addColumn<Text>("avatar");
        QTest::addColumn<Text>("content");
        QTest::addColumn<Id>("msgType");
        QTest::addColumn<Text>("cover");
        QTest::addColumn<Text>("createTime");
        QTest::newRow("first keys")
            << QByteArray(R"({"id":1,"uid":2,"userId":3,"nick":"n","username":"u","avatar":"a",
                "avatarbig":"b","text":"t","content":"c","msgType":4,"type":5,"coverUrl":"c1",
                "cover":"c2","createtime":"2024-01-02 03:04:05","createTime":"x"})")
            << Id(2) << Text("n") << Text("a") << Text("t") << Id(4) << Text("c1")
            << Text("2024-01-02 03:04:05");
        QTest::newRow("later keys")
            << QByteArray(R"({"id":1,"uid":"x","userId":null,"authorId":"8","nick":" ",
                "username":"u","avatarbig":"","headUrl":"h","content":"c","type":"5",
                "poster":"p","createTime":1700000000123})")
            << Id(8) << Text("u") << Text("h") << Text("c") << Id(5) << Text("p")
            << Text("1700000000123");
        // A present null under createtime stops the time lookup, so neither createTime nor time is
        // used.
        QTest::newRow("present null time hides later keys")
            << QByteArray(R"({"id":1,"createtime":null,"createTime":"x","time":"y"})") << Id()
            << Text() << Text() << Text() << Id() << Text() << Text();
        QTest::newRow("time") << QByteArray(R"({"id":1,"time":"y"})") << Id() << Text() << Text()
                              << Text() << Id() << Text() << Text("y");
    }
    void momentFieldKeys() {
        QFETCH(QByteArray, json);
        const auto m = MomentItem::from(jsonObject(json));
        QVERIFY(m);
        QTEST(m->uid, "uid");
        QTEST(m->nick, "nick");
        QTEST(m->avatar, "avatar");
        QTEST(m->content, "content");
        QTEST(m->msgType, "msgType");
        QTEST(m->coverURL, "cover");
        QTEST(m->createTime, "createTime");
    }

    // Comments read the alternative keys commentId, userId, username, content, imgs and time.
    // replyUid text is read as a number, and replyNick is trimmed.
    void commentFields() {
        const auto c = MomentComment::from(jsonObject(R"({"commentId":4,"userId":"6","username":"u",
            "content":"c","imgs":"/c/1.mp4,/c/2.jpg","time":"t","replyUid":"9","replyNick":" r "})"));
        QVERIFY(c);
        QCOMPARE(c->id, 4);
        QCOMPARE(c->uid, Id(6));
        QCOMPARE(c->nick, Text("u"));
        QCOMPARE(c->text, Text("c"));
        QCOMPARE(c->imagePaths, (QStringList{"/c/1.mp4", "/c/2.jpg"}));
        // Comments keep videos among their pictures.
        QCOMPARE(c->imageURLs(), (QList<QUrl>{res("/c/1.mp4"), res("/c/2.jpg")}));
        QCOMPARE(c->createTime, Text("t"));
        QCOMPARE(c->replyUid, Id(9));
        QCOMPARE(c->replyNick, Text("r"));

        // A present id of 0 decides, so commentId is never consulted. A comment with no id key at
        // all is also rejected.
        QVERIFY(!MomentComment::from(jsonObject(R"({"id":0,"commentId":4})")));
        QVERIFY(!MomentComment::from(jsonObject(R"({"text":"x"})")));
        const auto nullImages =
            MomentComment::from(jsonObject(R"({"id":1,"images":null,"imgs":["/a.jpg"]})"));
        QVERIFY(nullImages->imagePaths.isEmpty());
    }

    // A copy compares equal and hashes alike. Changing a nested comment's text changes both
    // equality and hash while the original keeps "a", so the comments list is held by value.
    void recordsAreValues() {
        const QJsonObject json =
            jsonObject(R"({"id":1,"likeCount":2,"comments":[{"id":3,"text":"a"}]})");
        const auto a = MomentItem::from(json);
        auto b = *a;
        QCOMPARE(*a, b);
        QCOMPARE(qHash(*a), qHash(b));
        b.comments[0].text = QStringLiteral("b");
        QVERIFY(!(*a == b));
        QVERIFY(qHash(*a) != qHash(b));
        QCOMPARE(a->comments[0].text, Text("a"));
    }

    // Each value kind is written under every listed key except id. comments is then replaced by an
    // array holding the whole object and the value, so comment parsing also meets every kind.
    // Since id stays 1, both MomentItem::from and MomentComment::from must still return a record.
    void arbitraryInputNeverCrashes() {
        // Every key of the records holding each kind of JSON value.
        const QList<QJsonValue> values{
            QJsonValue(),           QJsonValue(true),         QJsonValue(1e300),
            QJsonValue(u"[[[["_qs), QJsonArray{QJsonArray{}}, QJsonObject{{"url", QJsonObject{}}}};
        const QStringList keys{"id",       "momentId", "images",    "imgs",      "picList",
                               "pics",     "liked",    "likes",     "likeCount", "comments",
                               "videoUrl", "video",    "createtime"};
        for (const QJsonValue& v : values) {
            QJsonObject o{{"id", 1}};
            for (const QString& k : keys)
                if (k != u"id") o.insert(k, v);
            o.insert(u"comments"_qs, QJsonArray{o, v});
            QVERIFY(MomentItem::from(o));
            QVERIFY(MomentComment::from(o));
        }
    }
};

QTEST_GUILESS_MAIN(TestMoments)
#include "test_moments.moc"
