/*
 * Checks ChatMessage::from, which builds an optional chat message from a loosely typed JSON
 * object, together with its id(), equality, hashing and the messageContentType mapping. parse and
 * parse_data compare describe()'s one-line rendering of the result with expected text, covering
 * type coercion, fallback keys, side objects and attachments that rewrite ct and c, whether a
 * message exists at all, and encrypted text. decryptsOneToOneTexts encrypts with
 * P2pSmCrypto::encryptText at run time and checks which messages from decrypts. The identity slots
 * pin the format of id() for server and local messages.
 */
#include "crypto/p2p_sm_crypto.h"
#include "models/chat/chat_message.h"
#include "support/json_literals.h"
#include "support/record_describe.h"

#include <QTest>

using namespace kivo;
using kivo::test::describe;
using kivo::test::jsonObject;

class TestChatMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // Numbers as text and text as numbers.
        QTest::newRow("loose types")
            << QByteArray(R"({"mid":"15","ct":"1","g":3,"c":5})") << R"(mid=15 ct=1 c="5" g=3)";
        // A double code truncates, 2.9 giving 2, while an unreadable code only drops ct and keeps
        // the message.
        QTest::newRow("double code truncates")
            << QByteArray(R"({"mid":1,"ct":2.9})") << "mid=1 ct=2";
        QTest::newRow("unreadable code") << QByteArray(R"({"mid":1,"ct":"one"})") << "mid=1";
        // A Boolean content becomes "1", an array or null content is dropped, and an object
        // content is kept as compact JSON text.
        QTest::newRow("boolean content") << QByteArray(R"({"mid":1,"c":true})") << R"(mid=1 c="1")";
        QTest::newRow("array content") << QByteArray(R"({"mid":1,"c":[1,2]})") << "mid=1";
        QTest::newRow("null content") << QByteArray(R"({"mid":1,"c":null})") << "mid=1";
        QTest::newRow("object content") << QByteArray(R"({"mid":1,"ct":6,"c":{"url":"a/b"}})")
                                        << R"(mid=1 ct=6 c="{"url":"a/b"}")";
        // Fallback keys.
        QTest::newRow("fallback keys")
            << QByteArray(
                   R"({"mid":1,"fromUId":"9","fromnick":"Bob","fromavatar":"a.png","msgTime":"2024-01-02 03:04:05"})")
            << R"(mid=1 uid=9 nick="Bob" avatar="a.png" t="2024-01-02 03:04:05")";
        // An empty nick is present and so blocks fromnick, while an unreadable uid passes on to
        // fromUId; a readable uid always wins.
        QTest::newRow("empty nick kept")
            << QByteArray(R"({"mid":1,"nick":"","fromnick":"Bob"})") << R"(mid=1 nick="")";
        QTest::newRow("unreadable uid falls back")
            << QByteArray(R"({"mid":1,"uid":"x","fromUId":7})") << "mid=1 uid=7";
        QTest::newRow("uid wins") << QByteArray(R"({"mid":1,"uid":3,"fromUId":7})")
                                  << "mid=1 uid=3";
        QTest::newRow("all fields")
            << QByteArray(
                   "{\"mid\":1,\"chatlinkid\":2,\"ct\":1,\"c\":\"hi\",\"uid\":3,\"f\":4,\"touid\":"
                   "5,\"nick\":\"n\","
                   R"("avatar":"av","t":"tt","readflag":1,"sendbysys":0,"at":"3,4","actflag":2,)"
                   R"("actname":"an","actavatar":"aa","sysmsgkey":"k","opernick":"on","tonicks":"tn",)"
                   "\"encryptflag\":0,\"encryptver\":1,\"frommsgid\":9,\"operbizdata\":\"od\","
                   "\"readcount\":3}")
            << R"(mid=1 chatlinkid=2 ct=1 c="hi" uid=3 f=4 touid=5 nick="n" avatar="av" t="tt" readflag=1 )"
               R"(sendbysys=0 at="3,4" actflag=2 actname="an" actavatar="aa" sysmsgkey="k" opernick="on" )"
               R"(tonicks="tn" encryptflag=0 encryptver=1 frommsgid=9 operbizdata="od" readcount=3)";
        // Side objects, only for text or no code.
        QTest::newRow("red replaces text")
            << QByteArray(R"({"mid":1,"ct":1,"c":"hi","red":{"serialnumber":"s1"}})")
            << R"(mid=1 ct=12 c="{"serialnumber":"s1"}")";
        QTest::newRow("transAmountVo not object")
            << QByteArray(R"({"mid":2,"transAmountVo":5,"transAmount":{"amount":100}})")
            << R"(mid=2 ct=16 c="{"amount":100}")";
        QTest::newRow("inner history") << QByteArray(R"({"mid":2,"innerMsgHistory":{"title":"t"}})")
                                       << R"(mid=2 ct=17 c="{"title":"t"}")";
        QTest::newRow("red before transfer")
            << QByteArray(R"({"mid":2,"transAmountVo":{"a":1},"red":{"b":2}})")
            << R"(mid=2 ct=12 c="{"b":2}")";
        QTest::newRow("side object ignored for file")
            << QByteArray(R"({"mid":3,"ct":3,"c":"x","red":{"a":1}})") << R"(mid=3 ct=3 c="x")";
        // Sticker content.
        QTest::newRow("sticker object")
            << QByteArray(R"({"mid":4,"ct":15,"c":"old","faceEmotion":{"url":"e"}})")
            << R"(mid=4 ct=15 c="{"url":"e"}")";
        QTest::newRow("sticker empty string")
            << QByteArray(R"({"mid":4,"ct":15,"c":"old","faceEmotion":""})")
            << R"(mid=4 ct=15 c="old")";
        QTest::newRow("sticker string")
            << QByteArray(R"({"mid":4,"ct":15,"c":"old","faceEmotion":"new"})")
            << R"(mid=4 ct=15 c="new")";
        QTest::newRow("sticker number")
            << QByteArray(R"({"mid":4,"ct":15,"c":"old","faceEmotion":5})")
            << R"(mid=4 ct=15 c="old")";
        QTest::newRow("sticker face on text ignored")
            << QByteArray(R"({"mid":4,"ct":1,"c":"old","faceEmotion":"new"})")
            << R"(mid=4 ct=1 c="old")";
        // Attachment objects.
        QTest::newRow("ic without code")
            << QByteArray(R"({"mid":5,"ic":{"url":"p"}})") << R"(mid=5 ct=6 c="{"url":"p"}")";
        QTest::newRow("ic keeps text code") << QByteArray(R"({"mid":5,"ct":1,"ic":{"url":"p"}})")
                                            << R"(mid=5 ct=1 c="{"url":"p"}")";
        QTest::newRow("ic not over content")
            << QByteArray(R"({"mid":5,"c":"x","ic":{"url":"p"}})") << R"(mid=5 c="x")";
        QTest::newRow("ic over empty content")
            << QByteArray(R"({"mid":5,"c":"","fc":{"n":1}})") << R"(mid=5 ct=3 c="{"n":1}")";
        QTest::newRow("attachment order")
            << QByteArray(R"({"mid":5,"location":{"l":1},"vc":{"v":1},"ac":{"a":1}})")
            << R"(mid=5 ct=5 c="{"v":1}")";
        QTest::newRow("non-object attachment passed over")
            << QByteArray(R"({"mid":5,"ic":"p","lc":{"l":1}})") << R"(mid=5 ct=14 c="{"l":1}")";
        // call type 2 gives ct 10 and any other or missing type gives 11; the JSON text lists
        // duration before type because QJsonObject keeps its keys sorted.
        QTest::newRow("video call") << QByteArray(R"({"mid":5,"call":{"type":2,"duration":3000}})")
                                    << R"(mid=5 ct=10 c="{"duration":3000,"type":2}")";
        QTest::newRow("voice call")
            << QByteArray(R"({"mid":5,"call":{"type":1}})") << R"(mid=5 ct=11 c="{"type":1}")";
        QTest::newRow("call without type")
            << QByteArray(R"({"mid":5,"call":{}})") << R"(mid=5 ct=11 c="{}")";
        QTest::newRow("card") << QByteArray(R"({"mid":5,"cardc":{"b":1}})")
                              << R"(mid=5 ct=9 c="{"b":1}")";
        QTest::newRow("link") << QByteArray(R"({"mid":5,"bc":{"b":1}})")
                              << R"(mid=5 ct=2 c="{"b":1}")";
        // Whether there is a message at all.
        QTest::newRow("empty text only") << QByteArray(R"({"ct":1,"c":""})") << "<none>";
        QTest::newRow("time only") << QByteArray(R"({"t":"x"})") << R"(t="x")";
        QTest::newRow("empty time only") << QByteArray(R"({"t":"","uid":3})") << "<none>";
        QTest::newRow("content only") << QByteArray(R"({"c":"x"})") << R"(c="x")";
        QTest::newRow("mid only") << QByteArray(R"({"mid":0})") << "mid=0";
        QTest::newRow("empty object") << QByteArray("{}") << "<none>";
        // Plain text flagged as encrypted comes back as it is.
        QTest::newRow("flag on plain text")
            << QByteArray(R"({"mid":6,"ct":1,"c":"hello","encryptflag":1})")
            << R"(mid=6 ct=1 c="hello" encryptflag=1)";
        QTest::newRow("broken cipher") << QByteArray(R"({"mid":6,"ct":1,"c":"SM4v1|a|b|c"})")
                                       << R"(mid=6 ct=1 c="[加密消息]")";
        QTest::newRow("broken cipher in group")
            << QByteArray(R"({"mid":6,"ct":1,"g":2,"c":"SM4v1|a|b|c"})")
            << R"(mid=6 ct=1 c="SM4v1|a|b|c" g=2)";
        QTest::newRow("cipher in image left") << QByteArray(R"({"mid":6,"ct":6,"c":"SM4v1|a|b|c"})")
                                              << R"(mid=6 ct=6 c="SM4v1|a|b|c")";
        // An empty content stays empty even with the flag set, so there is no message.
        QTest::newRow("empty flagged content")
            << QByteArray(R"({"ct":1,"c":"","encryptflag":1})") << "<none>";
    }
    void parse() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(ChatMessage::from(jsonObject(json))), expected);
    }

    // The extra column replaces the default "ct":1; the "no code" row has only a mid and is still
    // decrypted, while the group and file rows keep the cipher text.
    void decryptsOneToOneTexts_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QByteArray>("extra"); // further members of the message
        QTest::addColumn<bool>("decrypted");
        QTest::newRow("one-to-one") << QStringLiteral("你好 there") << QByteArray() << true;
        QTest::newRow("no code") << QStringLiteral("x") << QByteArray(R"("mid":1)") << true;
        QTest::newRow("group") << QStringLiteral("x") << QByteArray(R"("ct":1,"g":8)") << false;
        QTest::newRow("file") << QStringLiteral("x") << QByteArray(R"("ct":3)") << false;
    }
    void decryptsOneToOneTexts() {
        QFETCH(QString, plain);
        QFETCH(QByteArray, extra);
        QFETCH(bool, decrypted);
        const auto cipher = P2pSmCrypto::encryptText(plain);
        QVERIFY(cipher);
        // c is inserted after parsing because the cipher text only exists at run time.
        QJsonObject object =
            jsonObject("{" + (extra.isEmpty() ? QByteArray(R"("ct":1)") : extra) + "}");
        object.insert(QStringLiteral("c"), *cipher);
        const auto message = ChatMessage::from(object);
        QVERIFY(message);
        QCOMPARE(message->c, decrypted ? plain : *cipher);
    }

    // A message with mid gets "mid-" plus the number, even when negative; otherwise the id is
    // "tmp-" then t, then uid or else f or else 0, then c.
    void identity_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server id") << QByteArray(R"({"mid":77,"c":"x","uid":3})") << "mid-77";
        QTest::newRow("negative server id") << QByteArray(R"({"mid":-5})") << "mid--5";
        QTest::newRow("local uid")
            << QByteArray(R"({"t":"T","uid":3,"f":5,"c":"hi"})") << "tmp-T-3-hi";
        QTest::newRow("local f") << QByteArray(R"({"t":"T","f":5,"c":"hi"})") << "tmp-T-5-hi";
        QTest::newRow("local nothing") << QByteArray(R"({"c":"hi"})") << "tmp--0-hi";
    }
    void identity() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto message = ChatMessage::from(jsonObject(json));
        QVERIFY(message);
        QCOMPARE(message->id(), expected);
    }

    void identityCutsContentByCharacters() {
        ChatMessage local;
        local.f = 5;
        local.t = QStringLiteral("T");
        local.c = QString(100, u'a');
        // 100 letters of content are cut to the first 48.
        QCOMPARE(local.id(), QStringLiteral("tmp-T-5-") + QString(48, u'a'));
        // A family emoji is one character of several code points.
        const QString family = QStringLiteral("👨‍👩‍👧");
        // 60 family emoji are cut to 48 whole emoji, so the cut never splits one.
        local.c = family.repeated(60);
        QCOMPARE(local.id(), QStringLiteral("tmp-T-5-") + family.repeated(48));
    }

    // The first list holds every code expected to map to a known type; the second holds neighbours
    // and out-of-range values expected to give nothing.
    void contentTypes_data() {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<bool>("known");
        for (qint64 code : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 14, 15, 16, 17, 88})
            QTest::addRow("%lld", static_cast<long long>(code)) << code << true;
        for (qint64 code : {0, 7, 8, 13, 18, -1, 89})
            QTest::addRow("%lld", static_cast<long long>(code)) << code << false;
    }
    void contentTypes() {
        QFETCH(qint64, raw);
        QFETCH(bool, known);
        const auto type = messageContentType(raw);
        QCOMPARE(type.has_value(), known);
        // rawValue must return the number the type was made from, so each known code survives the
        // round trip.
        if (type) QCOMPARE(rawValue(*type), raw);
    }

    // a and b are optionals, so QCOMPARE and != compare the wrapped messages field by field.
    void equalityIsMemberwise() {
        const auto a = ChatMessage::from(jsonObject(R"({"mid":1,"c":"x","readcount":1})"));
        auto b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(*a), qHash(*b));
        b->readcount = 2;
        QVERIFY(a != b);
        // id() comes from mid here, so changing readcount alters equality but not the id.
        QCOMPARE(a->id(), b->id());
        // An absent field and an empty one differ.
        auto c = a;
        // Setting nick to a null QString still engages the optional, which is why it differs from
        // the absent nick in a.
        c->nick = QString();
        QVERIFY(a != c);
        QVERIFY(qHash(*a) != qHash(*c));
    }
};

QTEST_GUILESS_MAIN(TestChatMessage)
#include "test_chat_message.moc"
