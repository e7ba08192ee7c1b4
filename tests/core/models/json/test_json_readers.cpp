/*
 * Table-driven QTest cases pin down the lenient JSON readers. They cover int64 conversion from
 * numbers, text and booleans with range checks, the flex and plain string readers, flag, key
 * lookup with pick and firstPresent, and row extraction with parseListJSON. Each _data slot builds
 * rows of inputs and expected results, and QTest runs the slot of the same name once per row,
 * fetching the columns by name. A last case feeds a parse failure and non-UTF-8 bytes through the
 * readers to check that they return at all.
 */
#include "models/json/json_readers.h"

#include <QJsonDocument>
#include <QTest>

using namespace kivo;

namespace {
// Parses "[<json>]" and hands back the single element, so that tests can
// write scalars in JSON syntax.
QJsonValue js(const char* text) {
    // A fragment that fails to parse leaves an empty document, and at(0) on an empty array gives
    // an undefined value rather than failing. So a mistyped row would quietly test the absent
    // case.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return doc.array().at(0);
}
} // namespace

// QTest columns and QFETCH store values in QVariant, so these optional types must be registered
// with the meta-type system first.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestJsonReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Doubles truncate toward zero, so 12.9 gives 12 and -12.9 gives -12. Numeric text must be an
    // optional sign followed by decimal digits only, with no spaces, fraction, exponent or hex
    // prefix. Any value outside the qint64 range gives nullopt rather than a clamped or wrapped
    // number.
    void int64Reader_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        using R = std::optional<qint64>;
        QTest::newRow("integer") << js("42") << R(42);
        QTest::newRow("negative integer") << js("-42") << R(-42);
        QTest::newRow("whole double") << js("12.0") << R(12);
        QTest::newRow("double truncates") << js("12.9") << R(12);
        QTest::newRow("negative double truncates") << js("-12.9") << R(-12);
        QTest::newRow("3.99") << js("3.99") << R(3);
        // Both qint64 bounds, written as JSON integers, must come back exactly.
        QTest::newRow("max int64")
            << js("9223372036854775807") << R(std::numeric_limits<qint64>::max());
        QTest::newRow("min int64")
            << js("-9223372036854775808") << R(std::numeric_limits<qint64>::min());
        // 1e19 is past the largest qint64 (about 9.22e18), so it is rejected rather than
        // converted.
        QTest::newRow("double past int64") << js("1e19") << R();
        QTest::newRow("double below int64") << js("-1e19") << R();
        QTest::newRow("huge double") << js("1e308") << R();
        QTest::newRow("string") << js("\"42\"") << R(42);
        QTest::newRow("string plus") << js("\"+42\"") << R(42);
        QTest::newRow("string minus") << js("\"-7\"") << R(-7);
        QTest::newRow("string leading space") << js("\" 42\"") << R();
        QTest::newRow("string trailing space") << js("\"42 \"") << R();
        QTest::newRow("string fraction") << js("\"4.2\"") << R();
        QTest::newRow("string exponent") << js("\"1e3\"") << R();
        QTest::newRow("string hex") << js("\"0x10\"") << R();
        QTest::newRow("string empty") << js("\"\"") << R();
        QTest::newRow("string lone sign") << js("\"-\"") << R();
        // Text is range-checked on its own. 2^63 overflows and fails, -2^63 is exactly the minimum
        // and is accepted, and one below it fails.
        QTest::newRow("string 2^63") << js("\"9223372036854775808\"") << R();
        QTest::newRow("string -2^63")
            << js("\"-9223372036854775808\"") << R(std::numeric_limits<qint64>::min());
        QTest::newRow("string -2^63-1") << js("\"-9223372036854775809\"") << R();
        QTest::newRow("string arabic digits") << js("\"\u0661\u0662\"") << R();
        // Booleans read as 1 and 0. Null, arrays, objects and undefined all give nullopt.
        QTest::newRow("true") << js("true") << R(1);
        QTest::newRow("false") << js("false") << R(0);
        QTest::newRow("null") << js("null") << R();
        QTest::newRow("array") << js("[1]") << R();
        QTest::newRow("object") << js("{\"a\":1}") << R();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << R();
    }
    void int64Reader() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(int64(value), expected);
    }

    // These values are built directly because JSON text cannot express infinity or NaN.
    // 9223372036854775808.0 is 2^63, one past the maximum, and fails. Its negative is exactly the
    // minimum and succeeds, so the lower bound is inclusive and the upper one exclusive.
    void nonFiniteDoubles() {
        QCOMPARE(int64(QJsonValue(std::numeric_limits<double>::infinity())), std::nullopt);
        QCOMPARE(int64(QJsonValue(-std::numeric_limits<double>::infinity())), std::nullopt);
        QCOMPARE(int64(QJsonValue(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
        QCOMPARE(int64(QJsonValue(9223372036854775808.0)), std::nullopt);
        QCOMPARE(int64(QJsonValue(-9223372036854775808.0)),
                 std::optional<qint64>(std::numeric_limits<qint64>::min()));
    }

    // flex holds the expected result of stringFlex and timeFlex, and plain that of kivo::string.
    // Both render numbers and booleans as text, for example 12.0 as "12" and true as "1". Only the
    // flex readers trim and turn blank text into nullopt; plain returns strings untouched.
    void stringReaders_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QString>>("flex");
        QTest::addColumn<std::optional<QString>>("plain");
        using S = std::optional<QString>;
        QTest::newRow("padded") << js("\"  abc\\n \"") << S("abc") << S("  abc\n ");
        QTest::newRow("spaces only") << js("\"   \"") << S() << S("   ");
        QTest::newRow("empty") << js("\"\"") << S() << S("");
        QTest::newRow("zero") << js("0") << S("0") << S("0");
        QTest::newRow("seven") << js("7") << S("7") << S("7");
        QTest::newRow("fraction") << js("12.5") << S("12.5") << S("12.5");
        QTest::newRow("whole double") << js("12.0") << S("12") << S("12");
        // A 13-digit millisecond count must print as whole digits, not in exponent form.
        QTest::newRow("epoch ms") << js("1700000000123") << S("1700000000123")
                                  << S("1700000000123");
        QTest::newRow("true") << js("true") << S("1") << S("1");
        QTest::newRow("object") << js("{}") << S() << S();
        QTest::newRow("array") << js("[]") << S() << S();
        QTest::newRow("null") << js("null") << S() << S();
        QTest::newRow("time text") << js("\"2024-01-02 03:04:05\"") << S("2024-01-02 03:04:05")
                                   << S("2024-01-02 03:04:05");
    }
    void stringReaders() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QString>, flex);
        QFETCH(std::optional<QString>, plain);
        // timeFlex is checked against the same column as stringFlex, so the two must agree on
        // every row.
        QCOMPARE(stringFlex(value), flex);
        QCOMPARE(timeFlex(value), flex);
        QCOMPARE(kivo::string(value), plain);
    }

    // parseListJSON accepts a top-level array, or an object holding an array under one of several
    // keys tried in a fixed order. The first such key whose value is an array decides, even when
    // that array is empty. Keys holding non-arrays are passed over, nested objects are not
    // searched, and non-object elements are dropped. The last row shows videoList is tried ahead
    // of moments.
    void listRows_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("keys"); // first key of each row
        QTest::newRow("array") << js("[{\"a\":1},2,{\"b\":2}]") << QStringList{"a", "b"};
        QTest::newRow("rows mixed")
            << js("{\"rows\":[{\"a\":1},5,{\"b\":2}]}") << QStringList{"a", "b"};
        QTest::newRow("non-array key passed over")
            << js("{\"list\":\"x\",\"records\":[{\"a\":1}]}") << QStringList{"a"};
        QTest::newRow("empty list decides")
            << js("{\"list\":[],\"rows\":[{\"a\":1}]}") << QStringList{};
        QTest::newRow("nested not searched")
            << js("{\"data\":{\"list\":[{\"a\":1}]}}") << QStringList{};
        QTest::newRow("moments last")
            << js("{\"moments\":[{\"m\":1}],\"videoList\":[{\"v\":1}]}") << QStringList{"v"};
        QTest::newRow("string") << js("\"x\"") << QStringList{};
        QTest::newRow("null") << js("null") << QStringList{};
    }
    void listRows() {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, keys);
        const auto rows = parseListJSON(value);
        QStringList got;
        for (const auto& row : rows)
            got << row.keys().value(0);
        QCOMPARE(got, keys);
    }

    // flag is true only for boolean true, the number 1 and the text "1". The number 2 and the text
    // "true" both read as false.
    void flags_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << js("true") << true;
        QTest::newRow("false") << js("false") << false;
        QTest::newRow("1") << js("1") << true;
        QTest::newRow("0") << js("0") << false;
        QTest::newRow("2") << js("2") << false;
        QTest::newRow("text 1") << js("\"1\"") << true;
        QTest::newRow("text true") << js("\"true\"") << false;
        QTest::newRow("null") << js("null") << false;
    }
    void flags() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, expected);
        QCOMPARE(flag(value), expected);
    }

    // pick skips keys whose reader gives nullopt (the null, then the empty text) and returns the
    // first readable value, trimmed to "x". firstPresent instead stops at the first key that
    // exists, even one holding empty text, and gives undefined when none exist.
    void pickTriesKeysInOrder() {
        const QJsonObject o =
            QJsonDocument::fromJson(R"({"a":null,"b":"","c":" x ","d":"y"})").object();
        QCOMPARE(pick(o, {"a", "b", "c", "d"}, stringFlex), std::optional<QString>("x"));
        QCOMPARE(pick(o, {"zz"}, stringFlex), std::nullopt);
        QCOMPARE(firstPresent(o, {"zz", "b", "c"}).toString(), QString(""));
        QVERIFY(firstPresent(o, {"zz"}).isUndefined());
    }

    // The parser rejects a bracket run this deep, leaving an empty document whose array yields no
    // rows.
    void deepNestingAndBadBytes() {
        QByteArray deep(100000, '[');
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(deep, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
        QCOMPARE(parseListJSON(doc.array()).size(), 0);
        // Whatever the parser makes of bytes that are not UTF-8, the readers
        // take it without harm.
        const QJsonDocument bad = QJsonDocument::fromJson("[\"\xff\xfe\", 1]", &error);
        // The return values are ignored; the only check is that each call completes.
        for (const QJsonValue& v : bad.array()) {
            int64(v);
            stringFlex(v);
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonReaders)
#include "test_json_readers.moc"
