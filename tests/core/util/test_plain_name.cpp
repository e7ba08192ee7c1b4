// Names from outside shown on one line and saved without the characters
// that reorder text.
#include "util/plain_name.h"

#include <QTest>

using namespace kivo;

class TestPlainName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("李雷") << QStringLiteral("李雷");
        QTest::newRow("line breaks")
            << QStringLiteral("第一行\n第二行\r\n第三行") << QStringLiteral("第一行 第二行 第三行");
        // Tab, ESC and the C1 character each become a space, while the printable "[31m" after ESC
        // stays, so only the control itself is replaced.
        QTest::newRow("tab, escape and C1") << QStringLiteral("a\tb\x1B[31mc") + QChar(0x85) + u'd'
                                            << QStringLiteral("a b [31mc d");
        // One run of mixed breaks, controls, a line separator and a bidi override becomes a single
        // space; the override inside it does not split it in two, and the trailing double newline
        // becomes one more space.
        QTest::newRow("a run is one space, a bidi control inside it too")
            << QStringLiteral("a\r\n\t") + QChar(0x202E) + QStringLiteral("\x01\x7F") +
                   QChar(0x2028) + QStringLiteral("b\n\n")
            << QStringLiteral("a b ");
        // Only the break collapses; the plain spaces on each side stay, so space, newline, space
        // gives three spaces.
        QTest::newRow("spaces around a break stay")
            << QStringLiteral("a \n b") << QStringLiteral("a   b");
        // Each unpaired surrogate becomes a space, two lone low ones in a row give just one, and
        // the high surrogate at the end gives one too.
        QTest::newRow("surrogates without their pair")
            << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00) +
                   QChar(0xDC00) + QStringLiteral("c") + QChar(0xD83D)
            << QStringLiteral("a b c ");
        // Noncharacters become spaces, in the BMP and also the last code point outside it.
        QTest::newRow("noncharacters")
            << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("b") +
                   QChar(0xFDD0) + QStringLiteral("c") + QString::fromUcs4(U"\U0010FFFF") +
                   QStringLiteral("d")
            << QStringLiteral("a b c d");
        // The replacement character and private-use characters are not treated as controls and
        // pass through unchanged.
        QTest::newRow("replacement and private characters stay")
            << QStringLiteral("a") + QChar(0xFFFD) + QChar(0xE000) + QStringLiteral("b")
            << QStringLiteral("a") + QChar(0xFFFD) + QChar(0xE000) + QStringLiteral("b");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a") + QChar(0x2028) + u'b' + QChar(0x2029) + u'c'
            << QStringLiteral("a b c");
        // The override is dropped outright rather than turned into a space, so the two parts join.
        QTest::newRow("right-to-left override")
            << QStringLiteral("invoice") + QChar(0x202E) + QStringLiteral("fdp.exe")
            << QStringLiteral("invoicefdp.exe");
        // Isolates, directional marks, the Arabic letter mark and embedding/pop characters are all
        // removed, leaving only x.
        QTest::newRow("isolates and marks")
            << QChar(0x2067) + QStringLiteral("x") + QChar(0x2069) + QChar(0x200F) + QChar(0x200E) +
                   QChar(0x061C) + QChar(0x202A) + QChar(0x202C)
            << QStringLiteral("x");
        // The tag characters after the black flag form one flag sequence and are kept.
        QTest::newRow("a flag's tag sequence stays")
            << QString::fromUcs4(
                   U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F")
            << QString::fromUcs4(
                   U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F");
        QTest::newRow("emoji and joiners stay")
            << QStringLiteral("👩‍💻 名") << QStringLiteral("👩‍💻 名");
    }
    void oneLine() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(oneLineName(name), shown);
    }

    // Unlike oneLineName, withoutBidiControls strips the override but leaves the newline in place.
    void withoutBidiControlsKeepsLineBreaks() {
        const QString text = QStringLiteral("a\n") + QChar(0x202E) + QStringLiteral("b");
        QCOMPARE(withoutBidiControls(text), QStringLiteral("a\nb"));
        QVERIFY(isBidiControl(0x202E));
        QVERIFY(!isBidiControl(0x200D)); // the zero-width joiner of emoji sequences
    }
};

QTEST_GUILESS_MAIN(TestPlainName)
#include "test_plain_name.moc"
