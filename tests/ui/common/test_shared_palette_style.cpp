#include "views/common/shared_palette_style.h"
#include "views/common/theme.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace kivo;

namespace {

// The style beneath the shared-palette one: notes the palettes it is handed
// for scroll bars.
class ScrollBarPaletteRecorder : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_ScrollBar) handed.append(option->palette);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    mutable QList<QPalette> handed;
};

// A list long enough for its scroll bar, in a window of its own, painted
// once; its scroll bar may be given another colour first.
struct PaintedList {
    QWidget window;
    QListView* list = nullptr;
    QStringListModel model;

    explicit PaintedList(const std::optional<QColor>& scrollBarBase = std::nullopt) {
        QStringList rows;
        for (int i = 0; i < 200; ++i)
            rows.append(QString::number(i));
        model.setStringList(rows);
        auto* layout = new QVBoxLayout(&window);
        list = new QListView(&window);
        list->setModel(&model);
        layout->addWidget(list);
        if (scrollBarBase) {
            QScrollBar* bar = list->verticalScrollBar();
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Base, *scrollBarBase);
            bar->setPalette(palette);
        }
        window.resize(200, 200);
        window.show();
        window.grab();
    }
};

qsizetype distinctKeys(const QList<QPalette>& palettes) {
    QSet<qint64> keys;
    for (const QPalette& palette : palettes)
        keys.insert(palette.cacheKey());
    return keys.size();
}

} // namespace

class TestSharedPaletteStyle : public QObject {
    Q_OBJECT
    ScrollBarPaletteRecorder* m_recorder = nullptr;

private Q_SLOTS:
    // The application as the program sets it up, with a recorder slid under
    // the shared-palette style the theme installs.
    void initTestCase() {
        Theme::apply(*qApp);
        auto* style = qApp->findChild<SharedPaletteStyle*>();
        QVERIFY(style);
        m_recorder = new ScrollBarPaletteRecorder(QStyleFactory::create(QStringLiteral("Fusion")));
        style->setBaseStyle(m_recorder);
    }

    void init() { m_recorder->handed.clear(); }

    // Every view built gives its scroll bars palettes of their own; the style
    // beneath, which keeps its drawings by palette, sees one.
    void scrollBarsOfListsBuiltAgainAreDrawnWithOnePalette() {
        QSet<qint64> ownPalettes;
        for (int build = 0; build < 5; ++build) {
            const PaintedList painted;
            ownPalettes.insert(painted.list->verticalScrollBar()->palette().cacheKey());
        }
        QCOMPARE(ownPalettes.size(), 5);
        QVERIFY(!m_recorder->handed.isEmpty());
        QCOMPARE(distinctKeys(m_recorder->handed), 1);
    }

    // Only alike colours are shared: a scroll bar of other colours is drawn
    // with its own.
    void otherColoursAreDrawnAsTheyAre() {
        const PaintedList plain;
        const PaintedList red(QColor(Qt::red));
        QCOMPARE(distinctKeys(m_recorder->handed), 2);
        bool redSeen = false;
        for (const QPalette& palette : std::as_const(m_recorder->handed)) {
            const QColor base = palette.color(QPalette::Active, QPalette::Base);
            QVERIFY(base == Theme::fieldFill() || base == QColor(Qt::red));
            redSeen = redSeen || base == QColor(Qt::red);
        }
        QVERIFY(redSeen);
    }
};

QTEST_MAIN(TestSharedPaletteStyle)
#include "test_shared_palette_style.moc"
