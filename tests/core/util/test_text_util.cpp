/*
 * Checks the text helpers against fixed cases: grapheme counting and prefixes, whether text is
 * numeric, number and yuan formatting that ignores the locale, half-to-even rounding checked
 * against snprintf, joining of 64-bit ids, JSON writing and object parsing, and finding the first
 * invalid UTF-8 byte. Each _data slot declares columns and rows, and QTest runs the slot of the
 * same name once per row, which reads them with QFETCH.
 */
#include "json/json_text.h"
#include "util/text_util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cstdio>

using namespace kivo;

class TestTextUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void graphemes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstTwo");
        QTest::newRow("ascii") << "abc" << 3 << "ab";
        QTest::newRow("cjk") << "你好吗" << 3 << "你好";
        // The skin-tone modifier joins the first thumb, so three code points count as 2 graphemes
        // and a prefix of two keeps the whole string.
        QTest::newRow("emoji with skin tone")
            << QString::fromUtf8("👍🏽👍") << 2 << QString::fromUtf8("👍🏽👍");
        // Zero-width joiners bind the family into one grapheme, so adding x gives 2.
        QTest::newRow("family emoji") << QString::fromUtf8("👨‍👩‍👧x") << 2
                                      << QString::fromUtf8("👨‍👩‍👧x");
        QTest::newRow("combining accent") << QString("e\u0301a") << 2 << QString("e\u0301a");
        QTest::newRow("empty") << "" << 0 << "";
    }
    void graphemes() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, firstTwo);
        QCOMPARE(graphemeCount(text), count);
        QCOMPARE(graphemePrefix(text, 2), firstTwo);
    }

    void numeric_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("ascii digits") << "0123" << true;
        QTest::newRow("arabic-indic") << QString::fromUtf8("١٢٣") << true;
        QTest::newRow("fullwidth") << QString::fromUtf8("１２") << true;
        QTest::newRow("cjk numerals") << QString::fromUtf8("一二三万") << true;
        QTest::newRow("roman numeral") << QString::fromUtf8("Ⅻ") << true;
        QTest::newRow("fraction") << QString::fromUtf8("½") << true;
        QTest::newRow("letter") << "12a" << false;
        QTest::newRow("sign") << "-1" << false;
        QTest::newRow("cjk word") << QString::fromUtf8("你") << false;
        QTest::newRow("empty") << "" << false;
        // A mark joins the digit's cluster, which still opens with a digit.
        QTest::newRow("digit with keycap mark") << QString::fromUtf8("1\u20e32") << true;
        // The second cluster opens with a letter, so the text is not numeric even though it starts
        // with a digit.
        QTest::newRow("digit, then letter with mark") << QString::fromUtf8("1e\u0301") << false;
        QTest::newRow("bold digit outside the BMP") << QString::fromUtf8("\U0001d7ce9") << true;
        QTest::newRow("letter first") << "a1" << false;
        // The CR LF cluster is not numeric, so trailing line breaks make the text fail.
        QTest::newRow("line break after digits") << "12\r\n" << false;
    }
    void numeric() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(isAllNumeric(text), numeric);
    }

    void numbersIgnoreUserLocale() {
        const QLocale saved;
        // A German default locale would bring a decimal comma if the formatters used it; the saved
        // locale is put back at the end.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(formatFixed(1234.5, 2), QString("1234.50"));
        // The amount is in fen: 123456 gives 1234.56, and -5 gives -0.05, keeping the sign when
        // the whole part is zero.
        QCOMPARE(formatYuan(123456), QString("1234.56"));
        QCOMPARE(formatYuan(-5), QString("-0.05"));
        // The most negative qint64 has no positive counterpart, yet -9223372036854775808 fen still
        // prints as -92233720368547758.08.
        QCOMPARE(formatYuan(std::numeric_limits<qint64>::min()), QString("-92233720368547758.08"));
        QLocale::setDefault(saved);
    }

    void fixedRoundsHalfToEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // 2560/1024 is exactly 2.5 and rounds to the even 2, while 3584/1024 is 3.5 and rounds to
        // 4.
        QTest::newRow("2,560 bytes in KB") << 2560.0 / 1024 << 0 << "2";
        QTest::newRow("3,584 bytes in KB") << 3584.0 / 1024 << 0 << "4";
        // 1310720/1048576 is exactly 1.25, so one decimal gives the even 1.2.
        QTest::newRow("1,310,720 bytes in MB") << 1310720.0 / 1048576 << 1 << "1.2";
        QTest::newRow("1.75 MB") << 1.75 << 1 << "1.8";
        QTest::newRow("0.5") << 0.5 << 0 << "0";
        QTest::newRow("1.5") << 1.5 << 0 << "2";
        QTest::newRow("above half") << 2.5000001 << 0 << "3";
        // 0.15, 0.35 and 2.675 are not exact in binary, so the stored value, not the decimal ties,
        // decides the direction.
        QTest::newRow("0.15 is below half in binary") << 0.15 << 1 << "0.1";
        QTest::newRow("0.35 is above half in binary") << 0.35 << 1 << "0.3";
        QTest::newRow("2.675 GB") << 2.675 << 2 << "2.67";
        // The tie goes to the even -2; the sign is kept.
        QTest::newRow("negative half") << -2.5 << 0 << "-2";
        QTest::newRow("whole") << 1023.0 << 0 << "1023";
        QTest::newRow("padded") << 1.0 << 2 << "1.00";
        QTest::newRow("huge") << 1e20 << 1 << "100000000000000000000.0";
    }
    void fixedRoundsHalfToEven() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(formatFixed(value, decimals), text);
        // The very text C's "%.Nf" gives.
        char expected[64];
        // Every row is also compared with snprintf at the same precision, and 64 bytes hold the
        // longest row, 1e20 with one decimal.
        std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
        QCOMPARE(formatFixed(value, decimals), QString::fromLatin1(expected));
    }

    void idsJoin_data() {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<qint64>{} << QString();
        QTest::newRow("one") << QList<qint64>{7} << "7";
        // Order and duplicates are kept, and an empty list gives an empty string.
        QTest::newRow("in order, repeats kept") << QList<qint64>{3, 1, 3} << "3,1,3";
        QTest::newRow("negative and large")
            << QList<qint64>{-2, std::numeric_limits<qint64>::max()} << "-2,9223372036854775807";
    }

    void idsJoin() {
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, text);
        QCOMPARE(joinIds(ids), text);
    }

    void jsonWriter() {
        const QJsonObject o{{"url", "http://a/b"}, {"n", 30}, {"t", "引号\"x"}};
        // Keys come out sorted, the quote is escaped, the Chinese stays raw, and by default
        // slashes are left alone.
        QCOMPARE(writeJsonText(o),
                 QString("{\"n\":30,\"t\":\"引号\\\"x\",\"url\":\"http://a/b\"}"));
        // SlashStyle::Escaped writes each slash as \/ in objects and arrays alike.
        QCOMPARE(writeJsonText(o, SlashStyle::Escaped),
                 QString("{\"n\":30,\"t\":\"引号\\\"x\",\"url\":\"http:\\/\\/a\\/b\"}"));
        QCOMPARE(writeJsonText(QJsonArray{"a/b"}, SlashStyle::Escaped), QString("[\"a\\/b\"]"));
        QCOMPARE(writeJsonText(QJsonValue("x/y")), QString(R"("x/y")"));
        // Only a well-formed object passes: an array, broken syntax and invalid UTF-8 inside a
        // string each fail.
        QVERIFY(parseJsonObject(QByteArray("{\"a\":1}")));
        QVERIFY(!parseJsonObject(QByteArray("[1]")));
        QVERIFY(!parseJsonObject(QByteArray("{broken")));
        QVERIFY(!parseJsonObject(QByteArray("{\"a\":\"\xff\"}")));
    }

    void firstInvalidUtf8Byte_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("at");
        QTest::newRow("empty") << QByteArray() << qsizetype(-1);
        QTest::newRow("text") << QByteArray("a\xE4\xB8\xAD\xF0\x9F\x98\x80") << qsizetype(-1);
        QTest::newRow("stray continuation") << QByteArray("ab\x80") << qsizetype(2);
        // The reported index is the lead byte of a bad sequence, as the overlong, surrogate, cut
        // and out-of-range rows show.
        QTest::newRow("overlong slash") << QByteArray("x\xC0\xAF") << qsizetype(1);
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << qsizetype(0);
        QTest::newRow("cut at the end") << QByteArray("abc\xE4\xB8") << qsizetype(3);
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << qsizetype(0);
    }
    void firstInvalidUtf8Byte() {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, at);
        QCOMPARE(kivo::firstInvalidUtf8Byte(bytes), at);
        // isValidUtf8 must agree, true exactly when no invalid byte was found.
        QCOMPARE(kivo::isValidUtf8(bytes), at < 0);
    }
};

QTEST_GUILESS_MAIN(TestTextUtil)
#include "test_text_util.moc"
