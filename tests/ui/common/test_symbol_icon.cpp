#include "views/common/symbol_icon.h"

#include <QIcon>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kivo;

namespace {

const QColor kSymbolInk(0x33, 0x66, 0x99);

// What a button of a view is built with: the symbol as its icon.
std::unique_ptr<QToolButton> symbolToolButton(const QString& name) {
    auto button = std::make_unique<QToolButton>();
    button->setIcon(QIcon(SymbolIcon::pixmap(name, 20, kSymbolInk, 1.0)));
    button->setIconSize(QSize(20, 20));
    return button;
}

} // namespace

class TestSymbolIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsTheSymbolInTheColourAtTheRatio() {
        const QPixmap pixmap = SymbolIcon::pixmap(QStringLiteral("lock.fill"), 20, kSymbolInk, 2.0);
        QCOMPARE(pixmap.size(), QSize(40, 40));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QImage image = pixmap.toImage();
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) == 255 &&
                        QColor(image.pixel(x, y)).rgb() == kSymbolInk.rgb();
        QVERIFY(inked);
        QVERIFY(SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 20, kSymbolInk, 1.0).isNull());
    }

    // Every view built again asks for its symbols again. Qt keeps what an
    // icon painted in the application's pixmap cache under the pixmap's own
    // key, so a symbol drawn afresh each time would leave one more entry
    // there for every view ever built.
    void aSymbolAskedForAgainIsTheSamePixmap() {
        const QString name = QStringLiteral("message.fill");
        const QPixmap first = SymbolIcon::pixmap(name, 20, kSymbolInk, 1.0);
        const QPixmap again = SymbolIcon::pixmap(name, 20, kSymbolInk, 1.0);
        QVERIFY(!first.isNull());
        QCOMPARE(again.cacheKey(), first.cacheKey());
    }

    void anotherDrawingIsAnotherPixmap_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("name") << "lock.fill" << 20 << kSymbolInk << 1.0;
        QTest::newRow("size") << "message.fill" << 24 << kSymbolInk << 1.0;
        QTest::newRow("colour") << "message.fill" << 20 << QColor(Qt::red) << 1.0;
        QTest::newRow("alpha") << "message.fill" << 20 << QColor(0x33, 0x66, 0x99, 128) << 1.0;
        QTest::newRow("ratio") << "message.fill" << 20 << kSymbolInk << 1.5;
    }
    void anotherDrawingIsAnotherPixmap() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QColor, colour);
        QFETCH(qreal, ratio);
        const QPixmap base =
            SymbolIcon::pixmap(QStringLiteral("message.fill"), 20, kSymbolInk, 1.0);
        const QPixmap other = SymbolIcon::pixmap(name, size, colour, ratio);
        QVERIFY(other.cacheKey() != base.cacheKey());
        QCOMPARE(other.size(), QSize(qRound(size * ratio), qRound(size * ratio)));
    }

    // A caller that draws on its copy changes only its copy.
    void aChangedCopyLeavesTheSymbolAlone() {
        const QString name = QStringLiteral("gearshape");
        QPixmap copy = SymbolIcon::pixmap(name, 20, kSymbolInk, 1.0);
        const QImage before = copy.toImage();
        {
            QPainter painter(&copy);
            painter.fillRect(copy.rect(), Qt::green);
        }
        QCOMPARE(SymbolIcon::pixmap(name, 20, kSymbolInk, 1.0).toImage(), before);
    }

    // Buttons built over and over show the very pixmaps the first ones did,
    // so the pixmaps their icons paint are found again, not added again.
    void buttonsBuiltAgainPaintTheSamePixmaps() {
        const QStringList names = {QStringLiteral("face.smiling"), QStringLiteral("folder"),
                                   QStringLiteral("scissors")};
        QSet<qint64> painted;
        for (int build = 0; build < 5; ++build) {
            for (const QString& name : names) {
                const std::unique_ptr<QToolButton> button = symbolToolButton(name);
                painted.insert(button->icon().pixmap(button->iconSize()).cacheKey());
                // Disabled, as a view shows an unavailable tool.
                painted.insert(
                    button->icon().pixmap(button->iconSize(), QIcon::Disabled).cacheKey());
            }
        }
        QCOMPARE(painted.size(), 2 * names.size());
    }

    // Drawings are kept up to a bound: a caller that asked for endless
    // colours would not keep them all.
    void keepsABoundedNumberOfDrawings() {
        const QString name = QStringLiteral("star");
        const QPixmap first = SymbolIcon::pixmap(name, 16, QColor(0, 0, 1), 1.0);
        for (int blue = 2; blue <= SymbolIcon::kKeptDrawings + 1; ++blue)
            SymbolIcon::pixmap(name, 16, QColor(0, blue / 256, blue % 256), 1.0);
        QVERIFY(SymbolIcon::pixmap(name, 16, QColor(0, 0, 1), 1.0).cacheKey() != first.cacheKey());
    }
};

QTEST_MAIN(TestSymbolIcon)
#include "test_symbol_icon.moc"
