// A page of history read straight from its text must come out exactly as the
// same text parsed first and read from its objects: for the texts the scanner
// takes, for the ones it leaves to the full parser, and for broken ones.
#include "models/chat/message_fields.h"
#include "models/chat/message_page.h"
#include "json/json_scanner.h"
#include "json/json_text.h"
#include "support/record_describe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using namespace kivo;
using kivo::test::describe;

namespace {

// What the page holds, down to what a row paints.
QString pageText(const std::optional<MessagePage>& page) {
    // An absent page prints as a fixed word, so a text both sides refuse compares equal, while a
    // page on only one side shows up as a mismatch.
    if (!page) return QStringLiteral("none");
    // The envelope is written back out with writeJson and followed by the row count, so any
    // difference in what the two paths keep of the body changes the string.
    QString text =
        QString::fromUtf8(writeJson(page->body)) + QStringLiteral(" rows=%1\n").arg(page->rows);
    for (const ChatMessage& m : page->messages) {
        // Each message adds its described record plus what a row would show: display text, image
        // URL, file name and red packet serial. The nullopt passes no signed-in nick, so pat
        // wording is not resolved for a user.
        text += describe(m) + QStringLiteral(" | ") + m.displayText(std::nullopt);
        if (const auto url = m.imageURL()) text += QStringLiteral(" image=") + url->toString();
        if (const auto name = m.fileName()) text += QStringLiteral(" file=") + *name;
        if (const auto red = m.redPacketInfo()) text += QStringLiteral(" red=") + red->serialnumber;
        text += u'\n';
    }
    return text;
}

// The outcome the full parser gives.
std::optional<MessagePage> parsedPage(const QByteArray& text) {
    // A text that parseJsonObject refuses yields no page at all; that is the expected outcome for
    // every broken row.
    const auto body = parseJsonObject(text);
    if (!body) return {};
    return MessagePage::of(*body);
}

// Wraps message members in an envelope with a fixed chatlinkid and lastPage. For example, page("")
// gives an empty data array and page("{}") gives one empty message.
QByteArray page(const QByteArray& members) {
    return R"({"chatlinkid":4211,"lastPage":false,"data":[)" + members + "]}";
}

// The scanned column says whether MessagePage::scan itself must return a page. MessagePage::read
// must match the parser in every row either way.
void addCases() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("scanned");

    QTest::newRow("mixed kinds")
        << page(
               R"({"mid":880000002,"chatlinkid":4211,"uid":10001,"touid":10002,"nick":"张三","t":"2024-05-01 12:10:00","ct":1,"c":"周末一起去爬山吗？"},)"
               R"({"mid":880000001,"ct":6,"c":"{\"url\":\"/upload/img/p.jpg\",\"width\":1080}"},)"
               R"({"mid":880000000,"ct":3,"c":{"url":"/upload/file/r.pdf","filename":"季度报告.pdf","size":1048576}},)"
               R"({"mid":879999999,"ct":1,"red":{"serialnumber":"RP1","text":"恭喜发财","mode":2}},)"
               R"({"mid":879999998,"ct":15,"faceEmotion":{"url":"/upload/emotion/e.gif","width":240}},)"
               R"({"mid":879999997,"ic":{"url":"/upload/img/q.jpg"}},)"
               R"({"mid":879999996,"call":{"type":2,"duration":30}})")
        << true;
    QTest::newRow("escapes")
        << page(R"({"mid":1,"c":"a\nb \"q\" \\ \/ \u4e2d \ud83d\ude00 \t\b\f\r","nick":"\u00e9"})")
        << true;
    QTest::newRow("loose types")
        << page(R"({"mid":"880000001","ct":"1","readflag":true,"sendbysys":null,"g":"7","c":5})")
        << true;
    QTest::newRow("integer edges")
        << page(R"({"mid":-0,"uid":0,"touid":999999999999999999,"f":-999999999999999999})") << true;
    QTest::newRow("white space everywhere")
        << QByteArray(" \t\r\n{ \"data\" :\n[ { \"mid\" : 1 , \"c\" : \"x\" } ] , \"last\" : "
                      "true }\n ")
        << true;
    QTest::newRow("unknown members of every kind")
        << page(R"({"mid":1,"ext":{"a":[1,{"b":null}],"s":"\u0041"},"n":[],"f1":1.25,"名字":"值"})")
        << true;
    QTest::newRow("data not an array")
        << QByteArray(R"({"chatlinkid":1,"data":{"list":[]}})") << true;
    QTest::newRow("no data") << QByteArray(R"({"chatlinkid":"42","lastPage":true})") << true;
    QTest::newRow("empty data") << page("") << true;
    QTest::newRow("empty message") << page("{}") << true;
    QTest::newRow("envelope of other kinds")
        << QByteArray(R"({"a":null,"b":[1,2],"c":{"d":"e"},"f":false,"data":[]})") << true;

    // Left to the full parser, with the same outcome.
    QTest::newRow("19-digit integer") << page(R"({"mid":1234567890123456789})") << false;
    QTest::newRow("fraction in a message") << page(R"({"mid":1,"ct":2.9})") << false;
    QTest::newRow("exponent") << page(R"({"mid":1,"x":1e3})") << false;
    QTest::newRow("lone surrogate escape") << page(R"({"mid":1,"c":"\ud800"})") << false;
    QTest::newRow("NUL escape") << page(R"({"mid":1,"c":"a\u0000b"})") << false;
    QTest::newRow("escaped key") << QByteArray(R"({"d\u0061ta":[{"mid":1}]})") << false;
    QTest::newRow("data twice") << QByteArray(R"({"data":[{"mid":1}],"data":[{"mid":2}]})")
                                << false;
    QTest::newRow("member twice") << page(R"({"mid":1,"mid":2,"c":"x"})") << false;
    QTest::newRow("envelope member twice")
        << QByteArray(R"({"chatlinkid":1,"chatlinkid":2,"data":[]})") << false;
    QTest::newRow("element not an object") << page(R"(1,{"mid":1},"x",{"mid":2})") << false;
    // Nests the 0 in kMaxDepth + 2 arrays, two levels past the scanner's depth limit, so only the
    // full parser can take this member.
    QByteArray deep = "0";
    for (int i = 0; i < JsonScanner::kMaxDepth + 2; ++i)
        deep = "[" + deep + "]";
    // Puts a hundred numeric members, m0 through m99, ahead of data, a body the rows expect the
    // scanner to leave to the parser.
    QByteArray members = "{";
    for (int i = 0; i < 100; ++i)
        members += "\"m" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    QTest::newRow("many body members") << members + R"("data":[{"mid":1}]})" << false;
    QTest::newRow("deep unknown member") << page(R"({"mid":1,"deep":)" + deep + "}") << false;

    // Not JSON objects: nothing either way.
    QTest::newRow("cut short") << QByteArray(R"({"data":[{"mid":1})") << false;
    QTest::newRow("garbage after") << QByteArray(R"({"data":[]} x)") << false;
    QTest::newRow("trailing comma") << page(R"({"mid":1},)") << false;
    QTest::newRow("leading zero") << page(R"({"mid":01})") << false;
    // JSON strings may not hold a raw control byte, and a 0xff byte never occurs in UTF-8, so
    // neither path may produce a page here.
    QTest::newRow("raw control character") << page("{\"mid\":1,\"c\":\"a\x01\"}") << false;
    QTest::newRow("broken UTF-8") << page("{\"mid\":1,\"c\":\"a\xff\"}") << false;
    QTest::newRow("top-level array") << QByteArray(R"([{"mid":1}])") << false;
    QTest::newRow("empty text") << QByteArray() << false;
    QTest::newRow("bare word") << QByteArray("nul") << false;
}

// read must always equal the parser's outcome. scan must return a page exactly when the row says
// so, and whenever it does, the page must print the same.
void checkSameAsParser() {
    QFETCH(QByteArray, text);
    QFETCH(bool, scanned);
    const QString expected = pageText(parsedPage(text));
    QCOMPARE(pageText(MessagePage::read(text)), expected);
    const std::optional<MessagePage> straight = MessagePage::scan(text);
    QCOMPARE(straight.has_value(), scanned);
    if (straight) QCOMPARE(pageText(straight), expected);
}

// Pages made up at random, written by the JSON writer, then some of them
// cut or changed by a byte: every one reads as the parser reads it, and
// every unchanged one is taken by the scanner.
void checkRandomPages() {
    // The fixed seed makes every run draw the same pages, so a failure repeats and the scanned
    // count below is the same each time.
    QRandomGenerator random(20261213);
    // The values mix every JSON type with number-shaped and padded strings, embedded JSON, control
    // characters and the recall and pat keys, so loose conversions and special message kinds all
    // come up.
    const QList<QJsonValue> values = {
        QJsonValue(QJsonValue::Null),
        true,
        false,
        0,
        -1,
        7,
        880000000123LL,
        QStringLiteral(""),
        QStringLiteral(" 42 "),
        QStringLiteral("15"),
        QStringLiteral("周末一起去爬山吗？😀"),
        QStringLiteral("a\"b\\c/d\n\t\x01"),
        QStringLiteral(R"({"url":"/upload/img/p.jpg","filename":"报告.pdf","size":2560})"),
        QStringLiteral("拍了拍"),
        QStringLiteral("msgback"),
        QStringLiteral("patPat"),
        QJsonObject{{"url", "/u/e.gif"}, {"serialnumber", "RP9"}, {"type", 2}},
        QJsonArray{1, QStringLiteral("x"), QJsonObject{}}};
    // Every key a message reads, and two it does not.
    QStringList keys = {QStringLiteral("other"), QStringLiteral("名")};
    // Every key a message reads comes from kNames; the two keys added above are ones no message
    // reads.
    for (const std::string_view name : MessageKeys::kNames)
        keys.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
    int scannedPages = 0;
    for (int round = 0; round < 1500; ++round) {
        QJsonArray data;
        // Each page holds up to five messages, each with up to eleven members. A key drawn twice
        // is replaced by insert, so the written text never repeats a member.
        const int count = int(random.bounded(6));
        for (int i = 0; i < count; ++i) {
            QJsonObject message;
            const int members = int(random.bounded(12));
            for (int k = 0; k < members; ++k)
                message.insert(keys[int(random.bounded(keys.size()))],
                               values[int(random.bounded(values.size()))]);
            // About a third of messages get an integer ct from 0 to 19, replacing any ct drawn
            // from values, so real content codes appear often.
            if (random.bounded(3) == 0) message.insert("ct", int(random.bounded(20)));
            data.append(message);
        }
        const QJsonObject body{{"chatlinkid", int(random.bounded(5))},
                               {"lastPage", random.bounded(2) == 0},
                               {"data", data}};
        // Compact and indented output are chosen equally, so the scanner meets both layouts.
        QByteArray text = QJsonDocument(body).toJson(random.bounded(2) ? QJsonDocument::Compact
                                                                       : QJsonDocument::Indented);
        // About one page in three is damaged. The isEmpty guard keeps the position draw below from
        // getting an empty range.
        const bool changed = random.bounded(3) == 0 && !text.isEmpty();
        if (changed) {
            // at falls in [0, size), so remove and truncate always act inside the text.
            const auto at = qsizetype(random.bounded(int(text.size())));
            switch (random.bounded(3)) {
            case 0:
                text.remove(at, 1);
                break;
            case 1:
                // Index 0 to 9 picks one of the ten characters in the literal, a quote, comma,
                // brace, bracket, colon, zero, backslash or x; the terminating NUL at index 10 is
                // never drawn.
                text.insert(at, "\",{}[]:0\\x"[random.bounded(10)]);
                break;
            default:
                // Truncating at 0 leaves empty text, which both paths must refuse.
                text.truncate(at);
                break;
            }
        }
        const QString expected = pageText(parsedPage(text));
        QCOMPARE(pageText(MessagePage::read(text)), expected);
        const std::optional<MessagePage> straight = MessagePage::scan(text);
        // An unchanged page came straight from the JSON writer, so the scanner must take it. A
        // changed page may go either way, but a page taken must still match.
        if (!changed) QVERIFY2(straight, text.constData());
        if (straight) {
            ++scannedPages;
            QCOMPARE(pageText(straight), expected);
        }
    }
    // Unchanged pages alone come to about two thirds of 1500, near the bound, so meeting it can
    // also depend on changed pages that still scan. The fixed seed keeps the count stable.
    QVERIFY(scannedPages >= 1000);
}

} // namespace

// QtTest pairs sameAsParser_data with sameAsParser by name and runs the latter once per row.
class TestMessagePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsParser_data() { addCases(); }
    void sameAsParser() { checkSameAsParser(); }
    void randomPages() { checkRandomPages(); }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestMessagePage)
#include "test_message_page.moc"
