/*
 * Tests ChatTimeFormat and ServerMsgLocalizer with Qt Test data-driven slots. Each *_data slot
 * fills a table of named rows, and the slot of the same name fetches one row at a time and
 * compares. Dates built with local() use Qt::LocalTime, so they follow the machine's zone.
 * showTime and formatTipTimeContent get the fixed kNow instead of the clock, which keeps day
 * labels stable from run to run. parseDate results are compared as epoch milliseconds, so a UTC
 * value and a local value naming the same instant count as equal.
 */
#include "models/chat/chat_time_format.h"

#include <QTest>
#include <QTimeZone>

using namespace kivo;

namespace {
// Builds a wall-clock time in the machine's zone. The time defaults to noon, so rows that only
// care about the day stay clear of midnight.
QDateTime local(int y, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}
// A Thursday afternoon: the Monday before lies in the same week whether
// weeks start on Sunday or on Monday.
const QDateTime kNow = local(2026, 12, 17, 15, 0);
} // namespace

// Registers std::optional<QString> with the meta-type system so QTest::addColumn and QFETCH can
// carry it in tipTime_data.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestChatTimeFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseDate_data() {
        QTest::addColumn<QString>("text");
        // An invalid QDateTime in this column means parseDate must return nothing; parseDate()
        // checks has_value against isValid.
        QTest::addColumn<QDateTime>("expected"); // invalid: nothing
        QTest::newRow("full local")
            << "2024-01-02 03:04:05" << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
        // Leading spaces and a trailing newline must be trimmed before the text is parsed.
        QTest::newRow("full padded") << "  2024-01-02 03:04:05\n"
                                     << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
        QTest::newRow("last second of a year")
            << "2023-12-31 23:59:59"
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::LocalTime);
        QTest::newRow("leap day") << "2024-02-29 00:00:00"
                                  << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::LocalTime);
        // 2023 has no 29 February, so the text is rejected instead of rolling over into March.
        QTest::newRow("no such day") << "2023-02-29 03:04:05" << QDateTime();
        QTest::newRow("no such hour") << "2024-01-02 25:04:05" << QDateTime();
        // A single fullwidth digit in the day fails the whole text; only ASCII digits are read.
        QTest::newRow("fullwidth digit in a date")
            << QString::fromUtf8("2024-01-0２ 03:04:05") << QDateTime();
        QTest::newRow("iso utc") << "2024-01-02T03:04:05Z"
                                 << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        // The offset is applied: 11:04:05 at +08:00 is 03:04:05 UTC, the same instant as the "iso
        // utc" row.
        QTest::newRow("iso offset")
            << "2024-01-02T11:04:05+08:00" << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        // ISO text with neither Z nor an offset is rejected rather than read as local time.
        QTest::newRow("iso without zone") << "2024-01-02T03:04:05" << QDateTime();
        // Ten digits are read as seconds: 1700000000 × 1000 = 1700000000000 ms, the same instant
        // as the 13-digit row below.
        QTest::newRow("epoch seconds")
            << "1700000000" << QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);
        QTest::newRow("epoch millis")
            << "1700000000000" << QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);
        // Short digit strings are still read as seconds: 12345 gives 12345000 ms.
        QTest::newRow("five digits")
            << "12345" << QDateTime::fromMSecsSinceEpoch(12345000LL, Qt::UTC);
        // Only '-' is accepted between the date parts.
        QTest::newRow("slashes") << "2024/01/02 03:04:05" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("spaces") << "   " << QDateTime();
        QTest::newRow("fullwidth digits") << QString::fromUtf8("１２３４５") << QDateTime();
        // Twenty-three digits do not fit a 64-bit count, so the result is nothing rather than a
        // wrapped value.
        QTest::newRow("too large") << "99999999999999999999999" << QDateTime();
    }
    void parseDate() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto date = ChatTimeFormat::parseDate(text);
        // The presence of a result must match validity, and only then are the two instants
        // compared.
        QCOMPARE(date.has_value(), expected.isValid());
        if (date) QCOMPARE(date->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }

    // The overload taking an optional must give nothing when no text is passed.
    void noText() { QVERIFY(!ChatTimeFormat::parseDate(std::nullopt)); }

    // Every row is relative to kNow, Thursday 2026-12-17 at 15:00. The abbreviated form drops the
    // time wherever a day label is shown.
    void showTime_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("abbreviated");
        QTest::addColumn<QString>("full");
        // An earlier time on the same day shows only HH:mm, in both forms.
        QTest::newRow("earlier today") << local(2026, 12, 17, 8, 30) << "08:30"
                                       << "08:30";
        // A date three days ahead gets no day label either and falls back to plain HH:mm.
        QTest::newRow("future") << local(2026, 12, 20, 9, 1) << "09:01"
                                << "09:01";
        // One day back gets a day word. The full form appends the time after a space.
        QTest::newRow("yesterday") << local(2026, 12, 16, 9, 5) << "昨天"
                                   << "昨天 09:05";
        QTest::newRow("day before yesterday") << local(2026, 12, 15, 10, 0) << "前天"
                                              << "前天 10:00";
        // Monday the 14th is three days back, past the two day words but still in kNow's week, so
        // the weekday name is used.
        QTest::newRow("this week") << local(2026, 12, 14, 11, 0) << "星期一"
                                   << "星期一 11:00";
        // Earlier in the same year but outside the week gives MM-dd.
        QTest::newRow("this year") << local(2026, 3, 2, 12, 0) << "03-02"
                                   << "03-02 12:00";
        // A different year gives the full yyyy-MM-dd.
        QTest::newRow("earlier year") << local(2025, 5, 6, 7, 8) << "2025-05-06"
                                      << "2025-05-06 07:08";
    }
    void showTime() {
        QFETCH(QDateTime, date);
        QFETCH(QString, abbreviated);
        QFETCH(QString, full);
        // true selects the abbreviated form and false the full one.
        QCOMPARE(ChatTimeFormat::showTime(date, true, kNow), abbreviated);
        QCOMPARE(ChatTimeFormat::showTime(date, false, kNow), full);
    }

    // 2026-12-13 is a Sunday and 2026-12-19 a Saturday, both in the same week as kNow.
    void weekdayNames() {
        QCOMPARE(ChatTimeFormat::weekdayName(local(2026, 12, 13)), QString("星期日"));
        QCOMPARE(ChatTimeFormat::weekdayName(local(2026, 12, 19)), QString("星期六"));
    }

    void tipTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        // 09:05 on the day before kNow, so every accepted row expects the yesterday label with the
        // time.
        const qint64 ms = local(2026, 12, 16, 9, 5).toMSecsSinceEpoch();
        QTest::newRow("13 digits") << QString::number(ms) << std::optional<QString>("昨天 09:05");
        // Integer division drops the milliseconds. Those are zero here because local() sets no
        // seconds, so both rows name the same instant.
        QTest::newRow("10 digits")
            << QString::number(ms / 1000) << std::optional<QString>("昨天 09:05");
        // Surrounding spaces are trimmed before the digits are counted.
        QTest::newRow("padded") << " " + QString::number(ms) + " "
                                << std::optional<QString>("昨天 09:05");
        // Only 10-digit (seconds) or 13-digit (milliseconds) strings are read; 9 and 14 digits
        // give nothing.
        QTest::newRow("9 digits") << "123456789" << std::optional<QString>();
        QTest::newRow("14 digits") << "12345678901234" << std::optional<QString>();
        // A letter or a fullwidth digit anywhere makes the text unreadable.
        QTest::newRow("letters") << "12345678ab" << std::optional<QString>();
        QTest::newRow("fullwidth")
            << QString::fromUtf8("１２３４５６７８９０") << std::optional<QString>();
    }
    void tipTime() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(ChatTimeFormat::formatTipTimeContent(text, kNow), expected);
    }

    // ServerMsgLocalizer replaces known server phrases with their local wording, inside or as the
    // whole text.
    void localize_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // A trimmed input equal to a phrase is replaced whole, and the surrounding spaces are
        // dropped.
        QTest::newRow("exact after trim") << "  thu hồi  "
                                          << "撤回了";
        // The longest phrase is tried first, so the whole "đã thu hồi 1 tin nhắn" is consumed
        // instead of just "thu hồi" inside it.
        QTest::newRow("longest first") << "Lan đã thu hồi 1 tin nhắn"
                                       << "Lan 撤回了一条消息";
        QTest::newRow("member recall") << "A thu hồi 1 tin nhắn thành viên"
                                       << "A 撤回了一条成员消息";
        // Every phrase found is replaced, and the text between them is kept as is.
        QTest::newRow("several phrases") << "[biểu cẩm] và [tin nhắn thoại]"
                                         << "[表情] và [语音消息]";
        // Input without a phrase is returned untouched, padding included; trimming only happens on
        // a whole match.
        QTest::newRow("no phrase keeps spaces") << "  hello  "
                                                << "  hello  ";
        QTest::newRow("empty") << ""
                               << "";
        // Matching is case-sensitive, so a capitalised phrase is left alone.
        QTest::newRow("case-sensitive") << "Thu hồi"
                                        << "Thu hồi";
        // The decomposed form still matches, so input and phrases are compared after Unicode
        // normalisation.
        QTest::newRow("combining accents")
            << QString("thu hồi").normalized(QString::NormalizationForm_D) << "撤回了";
        QTest::newRow("red packet") << "[Gửi một phong bì đỏ]"
                                    << "发了一个红包";
        QTest::newRow("mute lifted") << "Chúng ta đã bãi bỏ lệnh cấm."
                                     << "本群已解除禁言";
    }
    void localize() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ServerMsgLocalizer::localize(input), expected);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestChatTimeFormat)
#include "test_chat_time_format.moc"
