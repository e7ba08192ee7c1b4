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
        QTest::newRow("line breaks") << QStringLiteral("第一行\n第二行\r\n第三行")
                                     << QStringLiteral("第一行 第二行  第三行");
        QTest::newRow("tab, escape and C1") << QStringLiteral("a\tb\x1B[31mc") + QChar(0x85) + u'd'
                                            << QStringLiteral("a b [31mc d");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a") + QChar(0x2028) + u'b' + QChar(0x2029) + u'c'
            << QStringLiteral("a b c");
        QTest::newRow("right-to-left override")
            << QStringLiteral("invoice") + QChar(0x202E) + QStringLiteral("fdp.exe")
            << QStringLiteral("invoicefdp.exe");
        QTest::newRow("isolates and marks")
            << QChar(0x2067) + QStringLiteral("x") + QChar(0x2069) + QChar(0x200F) + QChar(0x200E) +
                   QChar(0x061C) + QChar(0x202A) + QChar(0x202C)
            << QStringLiteral("x");
        QTest::newRow("emoji and joiners stay")
            << QStringLiteral("👩‍💻 名") << QStringLiteral("👩‍💻 名");
    }
    void oneLine() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(oneLineName(name), shown);
    }

    void withoutBidiControlsKeepsLineBreaks() {
        const QString text = QStringLiteral("a\n") + QChar(0x202E) + QStringLiteral("b");
        QCOMPARE(withoutBidiControls(text), QStringLiteral("a\nb"));
        QVERIFY(isBidiControl(0x202E));
        QVERIFY(!isBidiControl(0x200D)); // the zero-width joiner of emoji sequences
    }
};

QTEST_GUILESS_MAIN(TestPlainName)
#include "test_plain_name.moc"
