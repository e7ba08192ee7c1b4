// Typed money: reading an amount, yuan to fen, the red-packet filters and
// the values of a create request.
#include "models/money/pay_create_request.h"
#include "models/money/yuan_amount.h"

#include <QLocale>
#include <QTest>

using namespace kivo;

class TestYuanAmount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A locale with a comma as decimal point must change nothing.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Accepted forms are an optional sign, digits around an optional point and an optional
    // exponent. Spaces, commas, named infinities, hex, non-ASCII digits and trailing letters make
    // read() fail; the 0.0 in those rows is never compared.
    void read_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("integer") << "100" << true << 100.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "1." << true << 1.0;
        QTest::newRow("exponent") << "1e2" << true << 100.0;
        QTest::newRow("signed exponent") << "2.5E-1" << true << 0.25;
        QTest::newRow("plus sign") << "+3" << true << 3.0;
        QTest::newRow("negative") << "-1" << true << -1.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("leading space") << " 5" << false << 0.0;
        QTest::newRow("trailing space") << "5 " << false << 0.0;
        QTest::newRow("comma") << "5,5" << false << 0.0;
        QTest::newRow("grouping") << "1,000" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("infinity") << "Infinity" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        // 1e400 lies beyond the largest double, so it fails instead of reading as infinity.
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("letters after") << "12abc" << false << 0.0;
    }
    void read() {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> got = YuanAmount::read(text);
        QCOMPARE(got.has_value(), reads);
        if (reads) QCOMPARE(*got, value);
    }

    // A fen of -1 stands for payableFen returning nothing. An empty shown cell skips the yuanText
    // check, which formats the double from read() to two places, not the fen.
    void fen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("fen"); // -1: not payable
        QTest::addColumn<QString>("shown");
        // 12.345 × 100 = 1234.5 fen, which rounds away from zero to 1235.
        QTest::newRow("halves away from zero") << "12.345" << qint64(1235) << "12.35";
        // As a double, 1.005 sits slightly below 1.005, so its fen value falls just under 100.5
        // and rounds to 100.
        QTest::newRow("just below a half") << "1.005" << qint64(100) << "1.00";
        QTest::newRow("rounded, not cut") << "0.29" << qint64(29) << "0.29";
        // Half a fen rounds up to 1 and is payable.
        QTest::newRow("half a fen") << "0.005" << qint64(1) << "0.01";
        // 0.004 rounds to 0 fen and is refused, though it still reads and shows as 0.00.
        QTest::newRow("below half a fen") << "0.004" << qint64(-1) << "0.00";
        QTest::newRow("exponent") << "1e2" << qint64(10000) << "100.00";
        QTest::newRow("private example") << "6.66" << qint64(666) << "6.66";
        // Zero and negative amounts are not payable, yet yuanText still formats them, -5 as -5.00.
        QTest::newRow("zero") << "0" << qint64(-1) << "0.00";
        QTest::newRow("zero with decimals") << "0.00" << qint64(-1) << "0.00";
        QTest::newRow("negative") << "-5" << qint64(-1) << "-5.00";
        // 1e30 yuan is 1e32 fen, far past the qint64 limit of about 9.2e18.
        QTest::newRow("past 64 bits") << "1e30" << qint64(-1) << "";
        QTest::newRow("20 digits") << "99999999999999999999" << qint64(-1) << "";
        // 92233720368547750 yuan times 100 lands on the double 9223372036854774784, which is 1024
        // below 2^63 and so still under the qint64 maximum.
        QTest::newRow("largest that fits")
            << "92233720368547750" << qint64(9223372036854774784) << "";
        // Here the product rounds to 2^63, one past the qint64 maximum, so it is refused.
        QTest::newRow("just past 64 bits") << "92233720368547758" << qint64(-1) << "";
    }
    void fen() {
        QFETCH(QString, text);
        QFETCH(qint64, fen);
        QFETCH(QString, shown);
        const std::optional<qint64> got = YuanAmount::payableFen(text);
        QCOMPARE(got.value_or(-1), fen);
        if (!shown.isEmpty()) QCOMPARE(YuanAmount::yuanText(*YuanAmount::read(text)), shown);
    }

    // toFen itself keeps negative amounts but refuses infinity, NaN and values whose fen count
    // lies outside qint64.
    void toFenRefusesWhatDoesNotFit() {
        QCOMPARE(YuanAmount::toFen(std::numeric_limits<double>::infinity()), std::nullopt);
        QCOMPARE(YuanAmount::toFen(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
        QCOMPARE(YuanAmount::toFen(-1e30), std::nullopt);
        // -0.015 yuan is -1.5 fen, and halves round away from zero, giving -2.
        QCOMPARE(YuanAmount::toFen(-0.015), qint64(-2));
    }

    void fenText_data() {
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("text");
        QTest::newRow("one fen") << qint64(1) << "0.01";
        QTest::newRow("250") << qint64(250) << "2.50";
        QTest::newRow("100000") << qint64(100000) << "1000.00";
        QTest::newRow("negative") << qint64(-5) << "-0.05";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "92233720368547758.07";
        // The qint64 minimum still formats, although its absolute value has no qint64 form.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-92233720368547758.08";
    }
    void fenText() {
        QFETCH(qint64, fen);
        QFETCH(QString, text);
        QCOMPARE(YuanAmount::fenText(fen), text);
    }

    // sanitizeDecimal keeps digits and the first point, with at most two digits after it.
    // sanitizeDigits keeps digits only. Both drop signs, spaces, letters and the currency sign.
    void filters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("digits");
        QTest::newRow("three decimals") << "12.345"
                                        << "12.34"
                                        << "12345";
        // The second point is dropped while the digits after it stay, so 1.2.3 becomes 1.23.
        QTest::newRow("two points") << "1.2.3"
                                    << "1.23"
                                    << "123";
        QTest::newRow("currency sign") << "¥8"
                                       << "8"
                                       << "8";
        QTest::newRow("lone point") << "."
                                    << "."
                                    << "";
        QTest::newRow("letter typed between") << "12.3a4"
                                              << "12.34"
                                              << "1234";
        QTest::newRow("full-width digits kept") << "１２"
                                                << "１２"
                                                << "１２";
        // Each of these digits is a surrogate pair and counts as one digit, so the two kept
        // decimals are 𝟚𝟛 and no half pair is left.
        QTest::newRow("outside the basic plane") << "𝟙.𝟚𝟛𝟜"
                                                 << "𝟙.𝟚𝟛"
                                                 << "𝟙𝟚𝟛𝟜";
        QTest::newRow("exponent dropped") << "1e2"
                                          << "12"
                                          << "12";
        QTest::newRow("spaces and minus") << " -5 "
                                          << "5"
                                          << "5";
    }
    void filters() {
        QFETCH(QString, typed);
        QFETCH(QString, decimal);
        QFETCH(QString, digits);
        QCOMPARE(YuanAmount::sanitizeDecimal(typed), decimal);
        QCOMPARE(YuanAmount::sanitizeDigits(typed), digits);
    }

    // countValue falls back to 1 for empty, zero, overflowing or full-width input, even though
    // sanitizeDigits keeps full-width digits. Leading zeros read as decimal.
    void countValue_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("count");
        QTest::newRow("three") << "3" << qint64(3);
        QTest::newRow("empty") << "" << qint64(1);
        QTest::newRow("zero") << "0" << qint64(1);
        QTest::newRow("too large for 64 bits") << "99999999999999999999" << qint64(1);
        QTest::newRow("full-width") << "３" << qint64(1);
        QTest::newRow("leading zeros") << "007" << qint64(7);
    }
    void countValue() {
        QFETCH(QString, typed);
        QFETCH(qint64, count);
        QCOMPARE(YuanAmount::countValue(typed), count);
    }

    // In a group packet without luck, the total is split evenly: single = fen / count and amount =
    // single × count, with type 1.
    void redPacketShares_data() {
        QTest::addColumn<bool>("group");
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("lucky");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("single");
        QTest::addColumn<qint64>("packetCount");
        QTest::addColumn<int>("packetType");
        // 100 fen over 3 packets gives 33 each and a total of 99; the leftover fen is dropped.
        QTest::newRow("normal remainder") << true << qint64(100) << qint64(3) << false << qint64(99)
                                          << qint64(33) << qint64(3) << 1;
        // 1 fen over 5 packets still gives each packet 1 fen, so the total rises to 5.
        QTest::newRow("shares of one fen")
            << true << qint64(1) << qint64(5) << false << qint64(5) << qint64(1) << qint64(5) << 1;
        QTest::newRow("lucky") << true << qint64(1000) << qint64(4) << true << qint64(1000)
                               << qint64(1000) << qint64(4) << 2;
        // A private packet is one packet of the whole amount with type 1, whatever the count and
        // luck flags say.
        QTest::newRow("private ignores lucky") << false << qint64(666) << qint64(9) << true
                                               << qint64(666) << qint64(666) << qint64(1) << 1;
        // With one-fen packets the total equals the count, so the qint64 maximum count gives the
        // maximum amount without overflow.
        QTest::newRow("huge count of one-fen shares")
            << true << qint64(1) << std::numeric_limits<qint64>::max() << false
            << std::numeric_limits<qint64>::max() << qint64(1) << std::numeric_limits<qint64>::max()
            << 1;
    }
    // Each row also checks that the remark keeps its spaces and that toUid stays empty.
    void redPacketShares() {
        QFETCH(bool, group);
        QFETCH(qint64, fen);
        QFETCH(qint64, count);
        QFETCH(bool, lucky);
        const PayCreateRequest request = PayCreateRequest::redPacket(
            {7, group, QStringLiteral("名")}, fen, count, lucky, QStringLiteral(" r "));
        QTEST(request.amountFen, "amount");
        QTEST(request.singleAmountFen, "single");
        QTEST(request.packetCount, "packetCount");
        QTEST(int(request.packetType), "packetType");
        QCOMPARE(request.remark, QStringLiteral(" r "));
        QCOMPARE(request.toUid, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestYuanAmount)
#include "test_yuan_amount.moc"
