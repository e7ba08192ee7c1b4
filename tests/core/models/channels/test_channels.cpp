/*
 * Checks how ChannelVideo::from and ChannelNotifyItem::from turn loosely typed JSON objects into
 * records: which keys are tried for each field and in what order, which value kinds each field
 * accepts, and when the id search stops. Rows are raw JSON text parsed by jsonObject and compared
 * against expected columns of the Id and Text types, either with QCOMPARE or with QTEST against a
 * named column.
 */
#include "models/channels/channel_notify_item.h"
#include "models/channels/channel_video.h"
#include "support/json_literals.h"
#include "support/optional_columns.h"

#include <QTest>

using namespace kivo;
using kivo::test::Id;
using kivo::test::jsonObject;
using kivo::test::Text;

class TestChannels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The id comes from id, then videoId, then articleId. An id of 0 ends the search, so videoId 7
    // is never read, while a negative id is accepted; unreadable text such as "x" passes on to the
    // next key, so videoId "8" wins over articleId 9.
    void videoId_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("id");
        QTest::newRow("articleId only") << QByteArray(R"({"articleId":7})") << Id(7);
        QTest::newRow("id 0 stops") << QByteArray(R"({"id":0,"videoId":7})") << Id();
        QTest::newRow("negative id") << QByteArray(R"({"id":-2})") << Id(-2);
        QTest::newRow("videoId before articleId")
            << QByteArray(R"({"id":"x","videoId":"8","articleId":9})") << Id(8);
        QTest::newRow("none") << QByteArray(R"({"title":"t"})") << Id();
    }
    void videoId() {
        QFETCH(QByteArray, json);
        QFETCH(Id, id);
        const auto v = ChannelVideo::from(jsonObject(json));
        QCOMPARE(v ? Id(v->id) : Id(), id);
    }

    // Each flag reads values differently: liked takes 1, true or "1"; favorited takes true or 1
    // but not the text "1"; followed takes "1". The value 2 and the text "yes" never set a flag.
    void videoFlags_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<bool>("favorited");
        QTest::addColumn<bool>("followed");
        QTest::newRow("liked 1") << QByteArray(R"({"id":1,"liked":1})") << true << false << false;
        QTest::newRow("liked true")
            << QByteArray(R"({"id":1,"liked":true})") << true << false << false;
        QTest::newRow("liked text 1")
            << QByteArray(R"({"id":1,"liked":"1"})") << true << false << false;
        QTest::newRow("liked 2") << QByteArray(R"({"id":1,"liked":2})") << false << false << false;
        QTest::newRow("liked text yes")
            << QByteArray(R"({"id":1,"liked":"yes"})") << false << false << false;
        QTest::newRow("favorited true")
            << QByteArray(R"({"id":1,"favorited":true})") << false << true << false;
        QTest::newRow("favorited 1")
            << QByteArray(R"({"id":1,"favorited":1})") << false << true << false;
        QTest::newRow("favorited text 1")
            << QByteArray(R"({"id":1,"favorited":"1"})") << false << false << false;
        QTest::newRow("favorited 2")
            << QByteArray(R"({"id":1,"favorited":2})") << false << false << false;
        QTest::newRow("followed text 1")
            << QByteArray(R"({"id":1,"followed":"1"})") << false << false << true;
        QTest::newRow("followed false")
            << QByteArray(R"({"id":1,"followed":false})") << false << false << false;
    }
    void videoFlags() {
        QFETCH(QByteArray, json);
        const auto v = ChannelVideo::from(jsonObject(json));
        QVERIFY(v);
        QTEST(v->liked, "liked");
        QTEST(v->favorited, "favorited");
        QTEST(v->followed, "followed");
    }

    // Keys are tried in order per field: title before desc, with a blank title passing on, and
    // content before text; coverUrl before cover; videoUrl, then videoPath, then playUrl, with url
    // last; nick before creatorName; uid, then creatorId, then userId.
    void videoFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Text>("title");
        QTest::addColumn<Text>("cover");
        QTest::addColumn<Text>("video");
        QTest::addColumn<Text>("nick");
        QTest::addColumn<Id>("uid");
        QTest::addColumn<Text>("createTime");
        QTest::newRow("first keys")
            << QByteArray(R"({"id":1,"title":"T","desc":"D","coverUrl":"/c1","cover":"/c2",
                "videoUrl":"/v1","videoPath":"/v2","nick":"n","creatorName":"c","uid":3,
                "creatorId":4,"createtime":"t1","createTime":"t2"})")
            << Text("T") << Text("/c1") << Text("/v1") << Text("n") << Id(3) << Text("t1");
        QTest::newRow("blank title takes the description")
            << QByteArray(R"({"id":1,"title":" ","desc":"D","thumb":"/th","playUrl":"/p",
                "creatorName":"c","userId":"6"})")
            << Text("D") << Text("/th") << Text("/p") << Text("c") << Id(6) << Text();
        // creatorId "x" cannot be read as a number, so uid falls through to userId 7.
        QTest::newRow("later keys")
            << QByteArray(R"({"id":1,"content":"C","text":"X","poster":"/po","videoPath":"/v2",
                "playUrl":"/p","creatorId":"x","userId":7})")
            << Text("C") << Text("/po") << Text("/v2") << Text() << Id(7) << Text();
        // videoUrl is null, so it is passed over and the url key supplies the video.
        QTest::newRow("url last") << QByteArray(R"({"id":1,"text":"X","url":"/u","videoUrl":null})")
                                  << Text("X") << Text() << Text("/u") << Text() << Id() << Text();
        // createtime is tried before createTime and a present key decides even when null, so "t2"
        // is never used; time is not one of the keys at all.
        QTest::newRow("present null createtime hides createTime")
            << QByteArray(R"({"id":1,"createtime":null,"createTime":"t2"})") << Text() << Text()
            << Text() << Text() << Id() << Text();
        QTest::newRow("time is not a key here") << QByteArray(R"({"id":1,"time":"t"})") << Text()
                                                << Text() << Text() << Text() << Id() << Text();
        // A numeric createTime is kept as its decimal text.
        QTest::newRow("epoch createTime")
            << QByteArray(R"({"id":1,"createTime":1700000000})") << Text() << Text() << Text()
            << Text() << Id() << Text("1700000000");
    }
    void videoFields() {
        QFETCH(QByteArray, json);
        const auto v = ChannelVideo::from(jsonObject(json));
        QVERIFY(v);
        QTEST(v->title, "title");
        QTEST(v->coverURL, "cover");
        QTEST(v->videoURL, "video");
        QTEST(v->nick, "nick");
        QTEST(v->uid, "uid");
        QTEST(v->createTime, "createTime");
    }

    // Counts go through the loose number reader: "12" reads as 12, 3.7 truncates to 3, and
    // unreadable text or an array falls back to 0.
    void videoCounts() {
        const auto v =
            ChannelVideo::from(jsonObject(R"({"id":1,"likeCount":"12","commentCount":3.7})"));
        QCOMPARE(v->likeCount, 12);
        QCOMPARE(v->commentCount, 3);
        const auto none =
            ChannelVideo::from(jsonObject(R"({"id":1,"likeCount":"x","commentCount":[]})"));
        QCOMPARE(none->likeCount, 0);
        QCOMPARE(none->commentCount, 0);
        // Changing only liked must change both equality and the hash, so the flags take part in
        // operator== and qHash.
        auto liked = *v;
        liked.liked = true;
        QVERIFY(!(liked == *v));
        QVERIFY(qHash(liked) != qHash(*v));
    }

    // Unlike ChannelVideo, a negative id also ends the search here, as does 0, so notifyId 9 is
    // not read; unreadable text "a" passes on to notifyId "9".
    void notifyId_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Id>("id");
        QTest::newRow("negative id") << QByteArray(R"({"id":-2,"notifyId":9})") << Id();
        QTest::newRow("id 0 stops") << QByteArray(R"({"id":0,"notifyId":9})") << Id();
        QTest::newRow("notifyId") << QByteArray(R"({"notifyId":9})") << Id(9);
        QTest::newRow("unreadable id passes on")
            << QByteArray(R"({"id":"a","notifyId":"9"})") << Id(9);
        QTest::newRow("id 1") << QByteArray(R"({"id":1})") << Id(1);
    }
    void notifyId() {
        QFETCH(QByteArray, json);
        QFETCH(Id, id);
        const auto n = ChannelNotifyItem::from(jsonObject(json));
        QCOMPARE(n ? Id(n->id) : Id(), id);
    }

    // type "2" is read from text and maps to Like; nick is trimmed. videoId "abc" cannot be read,
    // so bizId 42 supplies the video id; the blank preview passes on to text, which is taken
    // before content; createtime wins over createTime.
    void notifyFields() {
        const auto n =
            ChannelNotifyItem::from(jsonObject(R"({"id":3,"type":"2","uid":"5","nick":" n ",
            "avatar":"/a","videoId":"abc","bizId":42,"preview":" ","text":"t","content":"c",
            "createtime":"x","createTime":"y"})"));
        QVERIFY(n);
        QCOMPARE(n->type, ChannelNotifyItem::Like);
        QCOMPARE(n->uid, Id(5));
        QCOMPARE(n->nick, Text("n"));
        QCOMPARE(n->avatar, Text("/a"));
        QCOMPARE(n->videoId, Id(42));
        QCOMPARE(n->preview, Text("t"));
        QCOMPARE(n->createTime, Text("x"));

        // With no type the value is 0, and the null createtime still hides createTime.
        const auto bare =
            ChannelNotifyItem::from(jsonObject(R"({"id":4,"createtime":null,"createTime":"y"})"));
        QCOMPARE(bare->type, 0);
        QCOMPARE(bare->videoId, Id());
        QCOMPARE(bare->preview, Text());
        QCOMPARE(bare->createTime, Text());
    }
};

QTEST_GUILESS_MAIN(TestChannels)
#include "test_channels.moc"
