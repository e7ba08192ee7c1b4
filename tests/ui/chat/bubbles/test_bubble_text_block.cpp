// A text block shows a bounded number of lines: a longer text shows its
// beginning, ending in "…", and is kept whole for the selection viewer.

#include "views/chat/bubbles/bubble_style.h"
#include "views/chat/bubbles/bubble_text_block.h"

#include <QFontMetrics>
#include <QTest>

#include <cmath>

using namespace kivo;

namespace {

constexpr int kWidth = 400;

QFont bodyFont() {
    QFont font;
    font.setPixelSize(BubbleStyle::kBodyTextSize);
    return font;
}

QString repeated(const QString& unit, qsizetype length) {
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

// Whether every surrogate of the text is one half of a pair.
bool pairsWhole(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate()) return false;
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

class TestBubbleTextBlock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aShortTextIsShownWhole() {
        const auto block =
            BubbleTextBlock::make(QStringLiteral("你好 hello"), bodyFont(), kWidth, Qt::black);
        QVERIFY(!block.isEmpty());
        QVERIFY(!block.isCut());
        QCOMPARE(block.shown, block.layout);
        QCOMPARE(block.layout->text(), QStringLiteral("你好 hello"));
        QCOMPARE(block.shown->lineCount(), 1);
        QVERIFY(block.rect.width() > 0 && block.rect.width() <= kWidth);
        QVERIFY(block.rect.height() > 0);
    }

    void emptyTextDrawsNothing() {
        const auto block = BubbleTextBlock::make(QString(), bodyFont(), kWidth, Qt::black);
        QVERIFY(block.isEmpty());
        QVERIFY(!block.isCut());
        QCOMPARE(block.size(), QSize(0, 0));
    }

    // A text the block cannot show whole, however it is made: the beginning
    // fills the lines, the last ends in an ellipsis, the whole text stays
    // reachable, and what is laid out is bounded by what is shown.
    void aLongTextShowsItsBeginning_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a million letters, no space")
            << repeated(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"), 1000000);
        QTest::newRow("a million ideographs") << repeated(QStringLiteral("长文本测试"), 1000000);
        QTest::newRow("words") << repeated(QStringLiteral("flood river window "), 300000);
        QTest::newRow("words, then an endless run")
            << repeated(QStringLiteral("a b "), 40) + repeated(QStringLiteral("x"), 500000);
        QTest::newRow("line after line") << repeated(QStringLiteral("line\n"), 100000);
        QTest::newRow("emoji pairs") << repeated(QStringLiteral("😀"), 400001);
    }
    void aLongTextShowsItsBeginning() {
        QFETCH(QString, text);
        const auto block = BubbleTextBlock::make(text, bodyFont(), kWidth, Qt::black);
        QVERIFY(block.isCut());
        QCOMPARE(block.layout->text(), text);
        QCOMPARE(block.layout->font(), bodyFont());
        const QString shown = block.shown->text();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(pairsWhole(shown));
        QVERIFY2(shown.size() <= BubbleStyle::kTextMaxLines * (kWidth / 2 + 1) + 100,
                 qPrintable(QString::number(shown.size())));
        QCOMPARE(block.shown->lineCount(), BubbleStyle::kTextMaxLines);
        // Every line ellipsis included stays within the width.
        for (int i = 0; i < block.shown->lineCount(); ++i)
            QVERIFY(block.shown->lineAt(i).naturalTextWidth() <= kWidth);
        QVERIFY(block.rect.width() <= kWidth);
        // Lines of a fallback font can be taller than the font's own.
        const int lineHeight = std::max(QFontMetrics(bodyFont()).height(),
                                        int(std::ceil(block.shown->lineAt(0).height())));
        QVERIFY(block.rect.height() <= (BubbleStyle::kTextMaxLines + 1) * (lineHeight + 1));
    }

    // A text that fits is never cut, even with a run too long to wrap at
    // a space.
    void aTextThatFitsIsShownWhole() {
        const QString text = QStringLiteral("see ") + repeated(QStringLiteral("x"), 1500);
        const auto block = BubbleTextBlock::make(text, bodyFont(), kWidth, Qt::black);
        QVERIFY(!block.isCut());
        QCOMPARE(block.layout->text(), text);
        QVERIFY(!block.shown->text().endsWith(QChar(0x2026)));
        QVERIFY(block.shown->lineCount() > 1);
        QVERIFY(block.shown->lineCount() < BubbleStyle::kTextMaxLines);
    }

    void aLineLimitOfItsOwn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one line that fits") << QStringLiteral("Ann") << 1 << false;
        QTest::newRow("one line, long") << repeated(QStringLiteral("名"), 100000) << 1 << true;
        QTest::newRow("two lines, three given") << QStringLiteral("a\u2028b\u2028c") << 2 << true;
        QTest::newRow("exactly as many") << QStringLiteral("a\u2028b") << 2 << false;
    }
    void aLineLimitOfItsOwn() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(bool, cut);
        const auto block = BubbleTextBlock::make(text, bodyFont(), kWidth, Qt::black, maxLines);
        QCOMPARE(block.isCut(), cut);
        QVERIFY(block.shown->lineCount() <= maxLines);
        QCOMPARE(block.shown->text().endsWith(QChar(0x2026)), cut);
        QCOMPARE(block.layout->text(), text);
    }
};

QTEST_MAIN(TestBubbleTextBlock)
#include "test_bubble_text_block.moc"
