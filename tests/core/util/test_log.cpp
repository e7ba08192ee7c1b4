/*
 * Checks that log text always fits on one line. loggableLine turns line breaks and other control
 * characters into backslash escapes and cuts the text to a maximum length, adding a count of what
 * was dropped. logLine writes one bounded line into a capture. QTest feeds each data row to the
 * loggableLine slot by column name.
 */
#include "support/log_capture.h"
#include "util/log.h"

#include <QTest>

using namespace kivo;

class TestLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loggableLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("[IM] ← cmd=603") << 100
                               << QStringLiteral("[IM] ← cmd=603");
        QTest::newRow("line breaks")
            << QStringLiteral("a\nb\r\nc\td") << 100 << QStringLiteral("a\\nb\\r\\nc\\td");
        QTest::newRow("other controls")
            << (QStringLiteral("x") + QChar(0) + QChar(0x1B) + QChar(0x7F) + QChar(0x85) +
                QChar(0x2028) + QChar(0x2029))
            << 100 << QStringLiteral("x\\u0000\\u001b\\u007f\\u0085\\u2028\\u2029");
        // Ten characters with a limit of 4 keep four and report the other 6.
        QTest::newRow("cut") << QString(10, u'a') << 4 << QStringLiteral("aaaa…(6 more)");
        QTest::newRow("an escape is not split")
            << QStringLiteral("abc\n") << 4 << QStringLiteral("abc…(1 more)");
        QTest::newRow("a surrogate pair is not split")
            << QStringLiteral("ab😀c") << 3 << QStringLiteral("ab…(3 more)");
        QTest::newRow("exactly the length")
            << QStringLiteral("abcd") << 4 << QStringLiteral("abcd");
    }
    void loggableLine() {
        QFETCH(QString, line);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(kivo::loggableLine(line, maxLength), expected);
    }

    // One call, one line, however long or broken the text.
    void logLineWritesOneBoundedLine() {
        test::LogCapture log;
        // The newline must be escaped, or the second part would show up as a line of its own.
        logLine(QStringLiteral("[IM] x=") + QString(1'000'000, u'y') + u'\n' +
                QStringLiteral("[IM] ← handshake OK (600)"));
        QCOMPARE(log.lines().size(), 1);
        // The 32 extra leave room past kMaxLogLineLength for the suffix that reports the cut.
        QVERIFY(log.lines().first().size() <= kMaxLogLineLength + 32);
        QVERIFY(!log.anyStartsWith(QStringLiteral("[IM] ← handshake")));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
