/*
 * Tests for MpScanText: pulling a value out of a URL query by a list of keys, and reading a pasted
 * text as a profile id or a ticket. queryValue rows pin down how the query is split and decoded.
 * pastedText rows run both parsers on the same text, and each parser's result is checked on its
 * own.
 */
#include "models/official_accounts/mp_scan_text.h"
#include "support/optional_columns.h"

#include <QTest>

using namespace kivo;
using kivo::test::Id;
using kivo::test::Text;

namespace {
// Key matching ignores case, so "MPID" matches too. The order of this list does not pick the
// winner: the first matching pair in the text does.
const QStringList kProfileKeys{QStringLiteral("mpid"), QStringLiteral("mpId"),
                               QStringLiteral("id")};
} // namespace

class TestMpScanText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queryValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Text>("value");
        // Only the text after the first "?" is the query, so a later "?" stays inside a value.
        QTest::newRow("after the first ?") << "zorqim://mp/detail?mpid=123&x=?y" << Text("123");
        QTest::newRow("keys ignore case") << "x?MPID=123" << Text("123");
        QTest::newRow("pairs first, then keys") << "x?id=5&mpid=7" << Text("5");
        // Leading "=" characters are skipped, then the piece splits at the next "=" and the rest
        // is the value: "==mpid=va=lue" gives the key "mpid" and the value "va=lue".
        QTest::newRow("leading = skipped, later = kept") << "?==mpid=va=lue" << Text("va=lue");
        QTest::newRow("a piece without = is no pair") << "?mpid&id=3" << Text("3");
        QTest::newRow("an empty value is no pair") << "?mpid=&id=4" << Text("4");
        QTest::newRow("empty pieces dropped") << "?&&mpid=9&" << Text("9");
        // Percent escapes are decoded as UTF-8. A short, non-hex or invalid UTF-8 escape is kept
        // literally, and "+" is not turned into a blank.
        QTest::newRow("escapes decoded") << "?mpid=%E4%BD%A0" << Text("你");
        QTest::newRow("a malformed escape stays") << "?mpid=%3" << Text("%3");
        QTest::newRow("a non-hex escape stays") << "?mpid=%zz1" << Text("%zz1");
        QTest::newRow("escapes that are no UTF-8 stay") << "?mpid=%FF" << Text("%FF");
        QTest::newRow("a plus stays a plus") << "?mpid=a+b" << Text("a+b");
        // With no "?", the whole text is read as the query.
        QTest::newRow("no ? takes the whole text") << "mpid=8" << Text("8");
        QTest::newRow("no key matches") << "?name=8" << Text();
    }
    void queryValue() {
        QFETCH(QString, text);
        QFETCH(Text, value);
        QCOMPARE(MpScanText::queryValue(text, kProfileKeys), value);
    }

    // The pasted texts of the follow-by-QR sheet: what each reads as.
    void pastedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Id>("mpId");
        QTest::addColumn<Text>("ticket");
        // The 16-character token is read as a ticket and the 15-character one is not, so the
        // length limit lies between them.
        const QString t16 = QStringLiteral("ABCDEFGHIJKLMNOP");
        const QString t15 = QStringLiteral("ABCDEFGHIJKLMNO");
        // An id counts only with a profile marker, "mp/detail" or mpaction=detail. A plain "?id=5"
        // gives nothing.
        QTest::newRow("a profile link") << "zorqim://mp/detail?mpid=123" << Id(123) << Text();
        QTest::newRow("the key test ignores case")
            << "https://z.example/p?MPID=123" << Id(123) << Text();
        QTest::newRow("mpaction=detail with an id")
            << "https://z.example/q?mpaction=detail&id=77" << Id(77) << Text();
        // When the id is not a number, no profile id is returned and the text is then checked for
        // a ticket.
        QTest::newRow("an id that is no number falls to the ticket test")
            << "zorqim://mp/detail?mpid=abc" << Id() << Text();
        QTest::newRow("and finds a long ticket there")
            << "zorqim://mp/detail?mpid=abc&ticket=" + t16 << Id() << Text(t16);
        QTest::newRow("an escaped id") << "zorqim://mp/detail?mpid=%31%32" << Id(12) << Text();
        QTest::newRow("an id and a ticket")
            << "mp/detail?mpid=5&ticket=" + t16 << Id(5) << Text(t16);
        // Zero, negative and "+"-signed ids parse. The qint64 minimum parses, 2^63 overflows and
        // gives nothing, and an inner blank makes the id invalid.
        QTest::newRow("zero passes") << "mp/detail?mpid=0" << Id(0) << Text();
        QTest::newRow("a negative id passes") << "mp/detail?mpid=-3" << Id(-3) << Text();
        QTest::newRow("a plus sign") << "mp/detail?mpid=+7" << Id(7) << Text();
        QTest::newRow("the lowest id") << "mp/detail?mpid=-9223372036854775808"
                                       << Id(std::numeric_limits<qint64>::min()) << Text();
        QTest::newRow("past the 64-bit range")
            << "mp/detail?mpid=9223372036854775808" << Id() << Text();
        QTest::newRow("blanks inside the id") << "mp/detail?mpid= 5" << Id() << Text();
        QTest::newRow("an id without a marker") << "https://z.example/?id=5" << Id() << Text();
        QTest::newRow("a ticket of 15 in a link")
            << "https://z.example/s?ticket=" + t15 << Id() << Text();
        QTest::newRow("a ticket of 16 in a link")
            << "https://z.example/s?ticket=" + t16 << Id() << Text(t16);
        // A bare token is trimmed before its length is checked. A token containing "://" is
        // treated as a link, and with no ticket parameter it gives nothing.
        QTest::newRow("a bare token of 16, trimmed") << "  " + t16 + " \n" << Id() << Text(t16);
        QTest::newRow("a bare token of 15") << t15 << Id() << Text();
        QTest::newRow("a token with :// is a link") << "zorqim://" + t16 << Id() << Text();
        // This works because a text without "?" is read entirely as the query.
        QTest::newRow("a ticket pair without ?") << "ticket=" + t16 << Id() << Text(t16);
        // Adjacent literals join into one sequence. The text has far more than 16 UTF-16 code
        // units, yet no ticket is expected, so length is counted in characters as they are shown,
        // not in code units.
        QTest::newRow("characters, not code units")
            << QString::fromUtf8("👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧"
                                 "👨"
                                 "‍👩‍👧")
            << Id() << Text();
        // Each of these characters is one code unit, so 16 of them meet the length limit.
        QTest::newRow("sixteen wide characters")
            << QString(16, QChar(u'票')) << Id() << Text(QString(16, QChar(u'票')));
    }
    void pastedText() {
        QFETCH(QString, text);
        QFETCH(Id, mpId);
        QFETCH(Text, ticket);
        QCOMPARE(MpScanText::parseMpProfileId(text), mpId);
        QCOMPARE(MpScanText::parseTicket(text), ticket);
    }
};

QTEST_GUILESS_MAIN(TestMpScanText)
#include "test_mp_scan_text.moc"
