/*
 * Pins down the loose JSON readers from json_readers.h, which turn whatever kind of value a server
 * sends into an optional number, text, flag or list of row objects, against values parsed from
 * literal JSON by jsonValue and jsonObject. Most slots are data-driven: the _data function lists
 * input values and expected results, and the slot of the same name compares each reader's output
 * row by row. wholeNumberReader reuses the int64 rows and only changes the expectation for
 * Booleans, so the two readers must agree on every other input. The last slot feeds a parser
 * failure and non-UTF-8 bytes through the readers only to show they cope.
 */
#include "json/json_readers.h"
#include "support/json_literals.h"

#include <QJsonDocument>
#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;
using kivo::test::jsonValue;

// Registering the optionals as metatypes lets them be used as QTest columns and fetched with
// QFETCH.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestJsonReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Doubles truncate toward zero (12.9 gives 12, -12.9 gives -12) and anything outside the
    // 64-bit range gives nothing; text needs an optional sign and ASCII digits only, with no
    // spaces, fraction, exponent or hex prefix.
    void int64Reader_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        using R = std::optional<qint64>;
        QTest::newRow("integer") << jsonValue("42") << R(42);
        QTest::newRow("negative integer") << jsonValue("-42") << R(-42);
        QTest::newRow("whole double") << jsonValue("12.0") << R(12);
        QTest::newRow("double truncates") << jsonValue("12.9") << R(12);
        QTest::newRow("negative double truncates") << jsonValue("-12.9") << R(-12);
        QTest::newRow("3.99") << jsonValue("3.99") << R(3);
        QTest::newRow("max int64")
            << jsonValue("9223372036854775807") << R(std::numeric_limits<qint64>::max());
        QTest::newRow("min int64")
            << jsonValue("-9223372036854775808") << R(std::numeric_limits<qint64>::min());
        QTest::newRow("double past int64") << jsonValue("1e19") << R();
        QTest::newRow("double below int64") << jsonValue("-1e19") << R();
        QTest::newRow("huge double") << jsonValue("1e308") << R();
        QTest::newRow("string") << jsonValue("\"42\"") << R(42);
        QTest::newRow("string plus") << jsonValue("\"+42\"") << R(42);
        QTest::newRow("string minus") << jsonValue("\"-7\"") << R(-7);
        QTest::newRow("string leading space") << jsonValue("\" 42\"") << R();
        QTest::newRow("string trailing space") << jsonValue("\"42 \"") << R();
        QTest::newRow("string fraction") << jsonValue("\"4.2\"") << R();
        QTest::newRow("string exponent") << jsonValue("\"1e3\"") << R();
        QTest::newRow("string hex") << jsonValue("\"0x10\"") << R();
        QTest::newRow("string empty") << jsonValue("\"\"") << R();
        QTest::newRow("string lone sign") << jsonValue("\"-\"") << R();
        // The text range is exact: "-9223372036854775808" reads as the minimum, while one past
        // either end gives nothing.
        QTest::newRow("string 2^63") << jsonValue("\"9223372036854775808\"") << R();
        QTest::newRow("string -2^63")
            << jsonValue("\"-9223372036854775808\"") << R(std::numeric_limits<qint64>::min());
        QTest::newRow("string -2^63-1") << jsonValue("\"-9223372036854775809\"") << R();
        // Digits outside ASCII are not accepted even though they are digits.
        QTest::newRow("string arabic digits") << jsonValue("\"\u0661\u0662\"") << R();
        // Booleans read as 1 and 0 here; null, arrays, objects and an undefined value give
        // nothing.
        QTest::newRow("true") << jsonValue("true") << R(1);
        QTest::newRow("false") << jsonValue("false") << R(0);
        QTest::newRow("null") << jsonValue("null") << R();
        QTest::newRow("array") << jsonValue("[1]") << R();
        QTest::newRow("object") << jsonValue("{\"a\":1}") << R();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << R();
    }
    void int64Reader() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(int64(value), expected);
    }

    // The IM bodies' reader reads the same, but never a Boolean as a number.
    void wholeNumberReader_data() { int64Reader_data(); }
    // Reuses every int64 row and only expects nothing where the input is a Boolean, so true and
    // false are the only rows where the two readers may differ.
    void wholeNumberReader() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(wholeNumber(value), value.isBool() ? std::nullopt : expected);
    }

    // Infinities and NaN give nothing; 9223372036854775808.0 is 2^63, one past the maximum, so it
    // fails, while -2^63 is exactly representable as a double and reads as the minimum.
    void nonFiniteDoubles() {
        QCOMPARE(int64(QJsonValue(std::numeric_limits<double>::infinity())), std::nullopt);
        QCOMPARE(int64(QJsonValue(-std::numeric_limits<double>::infinity())), std::nullopt);
        QCOMPARE(int64(QJsonValue(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
        QCOMPARE(int64(QJsonValue(9223372036854775808.0)), std::nullopt);
        QCOMPARE(int64(QJsonValue(-9223372036854775808.0)),
                 std::optional<qint64>(std::numeric_limits<qint64>::min()));
    }

    // The flex readers trim whitespace and treat blank text as absent, while string keeps text
    // exactly; both print numbers without a trailing ".0" (12.0 gives "12") and without exponent
    // form for 1700000000123, and true gives "1".
    void stringReaders_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QString>>("flex");
        QTest::addColumn<std::optional<QString>>("plain");
        using S = std::optional<QString>;
        QTest::newRow("padded") << jsonValue("\"  abc\\n \"") << S("abc") << S("  abc\n ");
        QTest::newRow("spaces only") << jsonValue("\"   \"") << S() << S("   ");
        QTest::newRow("empty") << jsonValue("\"\"") << S() << S("");
        QTest::newRow("zero") << jsonValue("0") << S("0") << S("0");
        QTest::newRow("seven") << jsonValue("7") << S("7") << S("7");
        QTest::newRow("fraction") << jsonValue("12.5") << S("12.5") << S("12.5");
        QTest::newRow("whole double") << jsonValue("12.0") << S("12") << S("12");
        QTest::newRow("epoch ms") << jsonValue("1700000000123") << S("1700000000123")
                                  << S("1700000000123");
        QTest::newRow("true") << jsonValue("true") << S("1") << S("1");
        QTest::newRow("object") << jsonValue("{}") << S() << S();
        QTest::newRow("array") << jsonValue("[]") << S() << S();
        QTest::newRow("null") << jsonValue("null") << S() << S();
        QTest::newRow("time text") << jsonValue("\"2024-01-02 03:04:05\"")
                                   << S("2024-01-02 03:04:05") << S("2024-01-02 03:04:05");
    }
    void stringReaders() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QString>, flex);
        QFETCH(std::optional<QString>, plain);
        // timeFlex is expected to give the same results as stringFlex on every row here.
        QCOMPARE(stringFlex(value), flex);
        QCOMPARE(timeFlex(value), flex);
        QCOMPARE(kivo::string(value), plain);
    }

    // parseListJSON takes a bare array or looks one level into an object for a known list key,
    // keeping only object elements; the first array found decides even when empty, a non-array
    // value under a key is passed over, and videoList is tried before moments.
    void listRows_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("keys"); // first key of each row
        QTest::newRow("array") << jsonValue("[{\"a\":1},2,{\"b\":2}]") << QStringList{"a", "b"};
        QTest::newRow("rows mixed")
            << jsonValue("{\"rows\":[{\"a\":1},5,{\"b\":2}]}") << QStringList{"a", "b"};
        QTest::newRow("non-array key passed over")
            << jsonValue("{\"list\":\"x\",\"records\":[{\"a\":1}]}") << QStringList{"a"};
        QTest::newRow("empty list decides")
            << jsonValue("{\"list\":[],\"rows\":[{\"a\":1}]}") << QStringList{};
        QTest::newRow("nested not searched")
            << jsonValue("{\"data\":{\"list\":[{\"a\":1}]}}") << QStringList{};
        QTest::newRow("moments last")
            << jsonValue("{\"moments\":[{\"m\":1}],\"videoList\":[{\"v\":1}]}") << QStringList{"v"};
        QTest::newRow("string") << jsonValue("\"x\"") << QStringList{};
        QTest::newRow("null") << jsonValue("null") << QStringList{};
    }
    void listRows() {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, keys);
        const auto rows = parseListJSON(value);
        QStringList got;
        // Each row in these inputs has a single key, so its first key identifies which source
        // element it came from.
        for (const auto& row : rows)
            got << row.keys().value(0);
        QCOMPARE(got, keys);
    }

    // Only true, 1 and the text "1" count as set; 2, the text "true" and null do not.
    void flags_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << jsonValue("true") << true;
        QTest::newRow("false") << jsonValue("false") << false;
        QTest::newRow("1") << jsonValue("1") << true;
        QTest::newRow("0") << jsonValue("0") << false;
        QTest::newRow("2") << jsonValue("2") << false;
        QTest::newRow("text 1") << jsonValue("\"1\"") << true;
        QTest::newRow("text true") << jsonValue("\"true\"") << false;
        QTest::newRow("null") << jsonValue("null") << false;
    }
    void flags() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, expected);
        QCOMPARE(flag(value), expected);
    }

    // pick passes over keys whose value the reader rejects: null, then "" (blank), then " x "
    // trims to "x". firstPresent instead returns the first key present whatever its content, so
    // the empty "b" wins, and with no key present it returns undefined.
    void pickTriesKeysInOrder() {
        const QJsonObject o = jsonObject(R"({"a":null,"b":"","c":" x ","d":"y"})");
        QCOMPARE(pick(o, {"a", "b", "c", "d"}, stringFlex), std::optional<QString>("x"));
        QCOMPARE(pick(o, {"zz"}, stringFlex), std::nullopt);
        QCOMPARE(firstPresent(o, {"zz", "b", "c"}).toString(), QString(""));
        QVERIFY(firstPresent(o, {"zz"}).isUndefined());
    }

    // 100000 unclosed brackets make the parse fail, leaving an empty array, so parseListJSON must
    // return no rows rather than fail.
    void deepNestingAndBadBytes() {
        QByteArray deep(100000, '[');
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(deep, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
        QCOMPARE(parseListJSON(doc.array()).size(), 0);
        // Whatever the parser makes of bytes that are not UTF-8, the readers
        // take it without harm.
        const QJsonDocument bad = QJsonDocument::fromJson("[\"\xff\xfe\", 1]", &error);
        // The reader results are discarded; the loop only shows that these values go through
        // without a crash.
        for (const QJsonValue& v : bad.array()) {
            int64(v);
            stringFlex(v);
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonReaders)
#include "test_json_readers.moc"
