// Texts from outside are cut to what one line can show before anything
// measures them.

#include "util/text_limit.h"

#include <QTest>

using namespace kivo;

class TestTextLimit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A line's text is cut to its beginning, never inside a pair, with an
    // ellipsis only when something was cut.
    void textBeginningIsBounded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("expected");
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("short") << QStringLiteral("Ann") << qsizetype(5) << QStringLiteral("Ann");
        QTest::newRow("exact") << QStringLiteral("Annie") << qsizetype(5)
                               << QStringLiteral("Annie");
        QTest::newRow("long") << QStringLiteral("Annabel") << qsizetype(5)
                              << QStringLiteral("Annab…");
        QTest::newRow("pair at the cut")
            << QStringLiteral("ab") + emoji + emoji << qsizetype(3) << QStringLiteral("ab…");
        QTest::newRow("pair before the cut")
            << QStringLiteral("a") + emoji + QStringLiteral("bc") << qsizetype(3)
            << QStringLiteral("a") + emoji + QStringLiteral("…");
        QTest::newRow("empty") << QString() << qsizetype(3) << QString();
    }
    void textBeginningIsBounded() {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, expected);
        QCOMPARE(textBeginning(text, limit), expected);
    }

    void aMillionCharactersKeepTheLimit() {
        const QString text(1000000, QChar(u'名'));
        const QString shown = textBeginning(text);
        QCOMPARE(shown.size(), kOneLineTextLimit + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
    }
};

QTEST_GUILESS_MAIN(TestTextLimit)
#include "test_text_limit.moc"
