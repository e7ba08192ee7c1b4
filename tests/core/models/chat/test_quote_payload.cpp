#include "models/chat/chat_message.h"
#include "models/chat/quote_payload.h"
#include "json/json_text.h"
#include "support/json_literals.h"
#include "support/record_describe.h"
#include "util/text_util.h"

#include <QTest>

using namespace kivo;
using kivo::test::describe;
using kivo::test::jsonObject;

// Registers std::optional<QString> with the Qt meta-type system, which QTest::addColumn and QFETCH
// need for the optional columns of the decode and previewLine tables.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Parses a JSON fixture into a ChatMessage; value() throws if ChatMessage::from rejects it, so
// every fixture passed here must be one the parser accepts.
ChatMessage message(const QByteArray& json) {
    return ChatMessage::from(jsonObject(json)).value();
}

// Sets all six encoded fields, so tests vary only content or nick; the fixed mid, uid, nick,
// msgType and ct are the same values encodeShortensContent serialises by hand to check the step
// before the result.
QuotePayload payload(const QString& content, const QString& nick = QStringLiteral("Ann")) {
    QuotePayload p;
    p.mid = QStringLiteral("42");
    p.uid = QStringLiteral("7");
    p.nick = nick;
    p.content = content;
    p.msgType = 1;
    p.ct = 1;
    return p;
}

// The JSON object after the prefix of an encoded quote.
QJsonObject body(const QString& encoded) {
    // Skips strlen(kPrefix) characters and parses the rest; a failed parse yields an empty object,
    // so later value() lookups return defaults and the comparisons fail instead of the test
    // crashing.
    return parseJsonObject(encoded.mid(qsizetype(strlen(QuotePayload::kPrefix))))
        .value_or(QJsonObject());
}
} // namespace

class TestQuotePayload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a raw message with the payload from() must build when no second argument is
    // given. The rows show that ct picks a bracketed label for file, transfer, link, video-call
    // and sticker messages, replacing "c", and that a file label gains the filename when "c"
    // carries one. A missing ct gives msgType and ct 1, and "f" supplies uid when "uid" is absent.
    void fromMessage_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file")
            << QByteArray("{\"mid\":9,\"uid\":3,\"nick\":\"Ann\",\"ct\":3,\"c\":\"{"
                          "\\\"filename\\\":\\\"a.pdf\\\"}\"}")
            << R"(mid="9" uid="3" nick="Ann" content="[文件] a.pdf" msgType=3 ct=3)";
        QTest::newRow("file without name") << QByteArray(R"({"mid":9,"ct":3,"c":"{}"})")
                                           << R"(mid="9" nick="" content="[文件]" msgType=3 ct=3)";
        QTest::newRow("transfer")
            << QByteArray("{\"mid\":9,\"f\":4,\"ct\":16,\"c\":\"{\\\"amount\\\":5}\"}")
            << R"(mid="9" uid="4" nick="" content="[转账]" msgType=16 ct=16)";
        QTest::newRow("no code") << QByteArray(R"({"mid":9,"c":"hi"})")
                                 << R"(mid="9" nick="" content="hi" msgType=1 ct=1)";
        QTest::newRow("link shows text") << QByteArray(R"({"mid":9,"ct":2,"c":"x"})")
                                         << R"(mid="9" nick="" content="[链接]" msgType=2 ct=2)";
        // A message with no mid (only "t") still yields a payload; describe then omits mid, and
        // uid too, since neither "uid" nor "f" is present.
        QTest::newRow("local") << QByteArray(R"({"t":"T","c":"hi"})")
                               << R"(nick="" content="hi" msgType=1 ct=1)";
        QTest::newRow("video call") << QByteArray(R"({"mid":9,"ct":10})")
                                    << R"(mid="9" nick="" content="[视频通话]" msgType=10 ct=10)";
        QTest::newRow("sticker") << QByteArray(R"({"mid":9,"ct":15,"c":"{}"})")
                                 << R"(mid="9" nick="" content="[表情]" msgType=15 ct=15)";
    }
    void fromMessage() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(QuotePayload::from(message(json), std::nullopt)), expected);
    }

    // from() cuts content at 40 characters inclusive: 50 characters become the first 40 plus "…",
    // while exactly 40 are kept whole with no ellipsis.
    void previewCutsLongTexts() {
        ChatMessage m;
        m.mid = 1;
        m.c = QString(50, u'字');
        QCOMPARE(QuotePayload::from(m, std::nullopt).content,
                 QString(40, u'字') + QStringLiteral("…"));
        m.c = QString(40, u'字');
        QCOMPARE(QuotePayload::from(m, std::nullopt).content, QString(40, u'字'));
    }

    // Checks the shape of an encoding that fits: the prefix, then a compact object with exactly
    // six members, ids written as JSON strings and ct as a JSON number.
    void encodeShort() {
        const auto encoded = QuotePayload::encode(payload(QStringLiteral("a/b")));
        QVERIFY(encoded);
        QVERIFY(encoded->startsWith(QStringLiteral("zorq_quote:{")));
        // Compact, with "/" escaped as the platform writer does.
        QVERIFY(encoded->contains(QStringLiteral("\"content\":\"a\\/b\"")));
        QVERIFY(!encoded->contains(u' '));
        const QJsonObject object = body(*encoded);
        QCOMPARE(object.size(), 6);
        QCOMPARE(object.value("mid").toString(), QStringLiteral("42"));
        QCOMPARE(object.value("uid").toString(), QStringLiteral("7"));
        QCOMPARE(object.value("nick").toString(), QStringLiteral("Ann"));
        QCOMPARE(object.value("content").toString(), QStringLiteral("a/b"));
        QCOMPARE(object.value("msgType").toInteger(), 1);
        QVERIFY(object.value("ct").isDouble());
    }

    // encode gives nullopt for no payload, for a payload whose mid is absent, and for an empty
    // mid, so no quote text is produced without a message id.
    void encodeNothing() {
        QCOMPARE(QuotePayload::encode(std::nullopt), std::nullopt);
        QuotePayload p = payload(QStringLiteral("x"));
        p.mid.reset();
        QCOMPARE(QuotePayload::encode(p), std::nullopt);
        p.mid = QString();
        QCOMPARE(QuotePayload::encode(p), std::nullopt);
    }

    // When one of msgType and ct is 0, the encoder writes the other value into both members; with
    // uid and nick reset, those members read back as empty strings.
    void encodeNormalisesCodes_data() {
        QTest::addColumn<qint64>("msgType");
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("ct only") << qint64(0) << qint64(6) << qint64(6);
        QTest::newRow("msgType only") << qint64(6) << qint64(0) << qint64(6);
    }
    void encodeNormalisesCodes() {
        QFETCH(qint64, msgType);
        QFETCH(qint64, ct);
        QFETCH(qint64, expected);
        QuotePayload p = payload(QStringLiteral("x"));
        p.msgType = msgType;
        p.ct = ct;
        p.uid.reset();
        p.nick.reset();
        const QJsonObject object = body(QuotePayload::encode(p).value());
        QCOMPARE(object.value("msgType").toInteger(), expected);
        QCOMPARE(object.value("ct").toInteger(), expected);
        QCOMPARE(object.value("uid").toString(), QString());
        QCOMPARE(object.value("nick").toString(), QString());
    }

    // Rows stress shortening. Some have multi-unit graphemes: CJK, joined emoji sequences, and a
    // combining mark placed before its base. Some use characters the JSON writer escapes, so
    // output grows faster than content ("/" and double quote). The last is a 200000-character text
    // that needs many steps.
    void encodeShortensContent_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("300 CJK") << QString(300, u'字');
        QTest::newRow("300 slashes") << QString(300, u'/');
        QTest::newRow("300 quotes") << QString(300, u'"');
        QTest::newRow("emoji") << QStringLiteral("👨‍👩‍👧").repeated(300);
        QTest::newRow("combining first") << QStringLiteral("\u0301e").repeated(200);
        QTest::newRow("very long") << QString(200000, u'x');
    }
    void encodeShortensContent() {
        QFETCH(QString, content);
        const auto encoded = QuotePayload::encode(payload(content));
        QVERIFY(encoded);
        // The whole encoded string, prefix included, counts toward the limit, measured in
        // graphemes rather than UTF-16 units.
        QVERIFY(graphemeCount(*encoded) <= QuotePayload::kMaxLength);
        const QString shortened = body(*encoded).value("content").toString();
        QVERIFY(shortened.endsWith(QStringLiteral("…")));
        // Each step keeps a prefix of the original and removes 7 characters.
        const QString kept = shortened.chopped(1);
        QVERIFY(content.startsWith(kept));
        // The relation checked is kept = n − 1 − 7k for some whole k; for 300 graphemes the kept
        // part could be 299, 292, 285 and so on.
        QCOMPARE((graphemeCount(content) - graphemeCount(kept) - 1) % 7, 0);
        // The step before did not fit.
        const QString longer =
            graphemePrefix(content, graphemeCount(kept) + 7) + QStringLiteral("…");
        QVERIFY(graphemeCount(QStringLiteral("zorq_quote:") +
                              writeJsonText(QJsonObject{{"mid", "42"},
                                                        {"uid", "7"},
                                                        {"nick", "Ann"},
                                                        {"content", longer},
                                                        {"msgType", 1},
                                                        {"ct", 1}},
                                            SlashStyle::Escaped)) > QuotePayload::kMaxLength);
        // Decoding gives the fields back.
        const auto decoded = QuotePayload::decode(encoded);
        // decode returns the shortened content verbatim, "…" included, along with the untouched
        // mid and nick.
        QVERIFY(decoded);
        QCOMPARE(decoded->mid, std::optional<QString>("42"));
        QCOMPARE(decoded->nick, std::optional<QString>("Ann"));
        QCOMPARE(decoded->content, std::optional<QString>(shortened));
    }

    void encodeExactStep() {
        // The first attempt's text is 256 characters: one step of 8 removed,
        // "…" added, makes it fit.
        const QString base = *QuotePayload::encode(payload(QString()));
        const qsizetype room = QuotePayload::kMaxLength - graphemeCount(base);
        // Here "a" is one unescaped grapheme, so the text grows by one per character: with n =
        // room + 1, k = 0 keeps room graphemes plus "…", still one over; k = 1 keeps room − 7 plus
        // "…", which is room − 6 and fits.
        const QString content = QString(room + 1, u'a');
        const auto encoded = QuotePayload::encode(payload(content));
        QCOMPARE(body(*encoded).value("content").toString(),
                 QString(room + 1 - 8, u'a') + QStringLiteral("…"));
        // Exactly at the limit it is kept whole.
        QCOMPARE(
            body(*QuotePayload::encode(payload(QString(room, u'a')))).value("content").toString(),
            QString(room, u'a'));
    }

    // With a 300-grapheme nick the content is emptied first and the nick is then cut; the expected
    // nick keeps 8 graphemes and gets no "…".
    void encodeCutsNickLast() {
        const QString nick = QString(300, u'名');
        const auto encoded = QuotePayload::encode(payload(QStringLiteral("hello"), nick));
        QVERIFY(encoded);
        const QJsonObject object = body(*encoded);
        QCOMPARE(object.value("content").toString(), QString());
        QCOMPARE(object.value("nick").toString(), QString(8, u'名'));
    }

    // Even when nick and a 400-digit uid cannot fit after cutting, encode still returns text of
    // exactly kMaxLength graphemes that keeps the prefix; only length and prefix are checked, not
    // the JSON body.
    void encodeLastResort() {
        QuotePayload p = payload(QStringLiteral("x"), QString(300, u'n'));
        p.uid = QString(400, u'9');
        const auto encoded = QuotePayload::encode(p);
        QVERIFY(encoded);
        QCOMPARE(graphemeCount(*encoded), QuotePayload::kMaxLength);
        QVERIFY(encoded->startsWith(QStringLiteral("zorq_quote:{")));
    }

    // Absent or blank text, plain words, arrays, broken JSON and any object with a "burn" member
    // give no payload. Trimmed digit-only text, Arabic-Indic digits included, becomes a payload
    // holding just mid, yet the prefix followed by digits is rejected. JSON is accepted bare or
    // after the prefix, even with a space before the brace.
    void decode_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expected");
        using S = std::optional<QString>;
        QTest::newRow("absent") << S() << "<none>";
        QTest::newRow("blank") << S(" \n ") << "<none>";
        QTest::newRow("digits") << S(" 12345 \n") << R"(mid="12345" msgType=0 ct=0)";
        QTest::newRow("arabic-indic digits") << S("١٢٣") << R"(mid="١٢٣" msgType=0 ct=0)";
        QTest::newRow("prefix then digits") << S("zorq_quote:123") << "<none>";
        QTest::newRow("words") << S("hello") << "<none>";
        QTest::newRow("burn marker") << S(R"({"burn":1})") << "<none>";
        QTest::newRow("quote with burn member")
            << S(R"(zorq_quote:{"mid":"1","burn":0})") << "<none>";
        QTest::newRow("prefixed")
            << S(R"(zorq_quote:{"mid":"1","uid":"2","nick":"N","content":"C","msgType":6,"ct":6})")
            << R"(mid="1" uid="2" nick="N" content="C" msgType=6 ct=6)";
        // A numeric mid becomes its decimal text; "text" fills content when content is absent or
        // empty, and is also kept as its own field.
        QTest::newRow("bare object with text")
            << S(R"({"mid":5,"text":"T"})") << R"(mid="5" content="T" msgType=0 ct=0 text="T")";
        QTest::newRow("empty content takes text")
            << S(R"({"mid":"5","content":"","text":"T"})")
            << R"(mid="5" content="T" msgType=0 ct=0 text="T")";
        // ct fills a zero msgType, but a non-zero msgType does not fill ct, unlike encode, which
        // fills both ways. Codes given as text are read when numeric ("3") and left at 0
        // otherwise.
        QTest::newRow("ct fills msgType")
            << S(R"({"mid":"5","msgType":0,"ct":6})") << R"(mid="5" msgType=6 ct=6)";
        QTest::newRow("msgType does not fill ct")
            << S(R"({"mid":"5","msgType":6})") << R"(mid="5" msgType=6 ct=0)";
        QTest::newRow("codes as text") << S(R"({"msgType":"3","ct":"x"})") << R"(msgType=3 ct=0)";
        QTest::newRow("no mid still a payload")
            << S(R"({"nick":"N"})") << R"(nick="N" msgType=0 ct=0)";
        QTest::newRow("array") << S("[1]") << "<none>";
        QTest::newRow("broken json") << S("zorq_quote:{\"mid\":") << "<none>";
        QTest::newRow("prefix with space before json")
            << S(R"(zorq_quote: {"mid":"1"})") << R"(mid="1" msgType=0 ct=0)";
        // Members whose values are objects or arrays are dropped one by one rather than rejecting
        // the whole payload.
        QTest::newRow("object members ignored")
            << S(R"({"mid":{"x":1},"nick":[1]})") << R"(msgType=0 ct=0)";
    }
    void decode() {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(QuotePayload::decode(text)), expected);
    }

    // A payload built from a message with "/" in the nick and in the body survives encode then
    // decode with an equal description, so escaped slashes are restored.
    void roundTrip() {
        const ChatMessage quoted = message("{\"mid\":314,\"uid\":15,\"nick\":\"Ann/"
                                           "Bo\",\"ct\":6,\"c\":\"{\\\"url\\\":\\\"/a.png\\\"}\"}");
        const QuotePayload original = QuotePayload::from(quoted, std::nullopt);
        const auto decoded = QuotePayload::decode(QuotePayload::encode(original));
        QCOMPARE(describe(decoded), describe(original));
    }

    // ChatMessage::quote reads "operbizdata" first: a prefixed quote there wins over frommsgid,
    // while a burn marker does not count. A non-zero frommsgid then yields a payload holding only
    // that mid. A zero frommsgid, or other operbizdata text, gives none.
    void messageQuote_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("burn with frommsgid")
            << QByteArray("{\"mid\":1,\"operbizdata\":\"{\\\"burn\\\":1}\",\"frommsgid\":88}")
            << R"(mid="88" msgType=0 ct=0)";
        QTest::newRow("quote wins") << QByteArray("{\"mid\":1,\"operbizdata\":\"zorq_quote:{"
                                                  "\\\"mid\\\":\\\"5\\\"}\",\"frommsgid\":88}")
                                    << R"(mid="5" msgType=0 ct=0)";
        QTest::newRow("zero frommsgid") << QByteArray(R"({"mid":1,"frommsgid":0})") << "<none>";
        QTest::newRow("pat suffix") << QByteArray(R"({"mid":1,"operbizdata":"的头"})") << "<none>";
        QTest::newRow("nothing") << QByteArray(R"({"mid":1})") << "<none>";
    }
    void messageQuote() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(message(json).quote()), expected);
    }

    // previewLine joins nick and content with a full-width colon, and uses a fixed fallback label
    // when nick is absent or empty. It falls back to text when content is empty, and shows the
    // nick alone when content and text are both empty.
    void previewLine_data() {
        QTest::addColumn<std::optional<QString>>("nick");
        QTest::addColumn<std::optional<QString>>("content");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expected");
        using S = std::optional<QString>;
        QTest::newRow("nothing") << S("") << S() << S() << "消息";
        QTest::newRow("image") << S("Ann") << S("[图片]") << S() << "Ann：[图片]";
        QTest::newRow("text member") << S() << S("") << S("T") << "消息：T";
        QTest::newRow("both empty") << S("Ann") << S("") << S("") << "Ann";
    }
    void previewLine() {
        QFETCH(std::optional<QString>, nick);
        QFETCH(std::optional<QString>, content);
        QFETCH(std::optional<QString>, text);
        QuotePayload p;
        p.nick = nick;
        p.content = content;
        p.text = text;
        // QTEST fetches the "expected" column itself, so no QFETCH for it is needed.
        QTEST(p.previewLine(), "expected");
    }
};

QTEST_GUILESS_MAIN(TestQuotePayload)
#include "test_quote_payload.moc"
