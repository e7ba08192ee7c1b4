// The button the keyboard reaches is outlined in the accent colour, since
// the app's flat buttons draw no focus frame; the mouse hides the outline.

#include "views/common/keyboard_focus_ring.h"
#include "views/common/theme.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kivo;

namespace {

constexpr const char* kFlatSheet = "QPushButton, QToolButton { border: none; background: none; }";

// How many pixels of the widget have exactly the accent colour.
int ringPixels(QWidget* widget) {
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb accent = Theme::primary().rgb() & 0xFFFFFF;
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == accent) ++count;
    return count;
}

void tab(bool back = false) {
    QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab);
}

// A button that paints itself, all in the accent colour, as the login
// screen's does: the style draws no frame for it.
class AccentTile : public QAbstractButton {
public:
    explicit AccentTile(QWidget* parent)
        : QAbstractButton(parent) {
        setText(QStringLiteral("登 录"));
        setFixedSize(160, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::primary()); }
};

// How many pixels of the widget are white.
int liningPixels(QWidget* widget) {
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++count;
    return count;
}

// An input, two flat buttons, and one button the style draws.
struct RingWindow {
    QWidget window;
    QLineEdit* input = new QLineEdit(QStringLiteral("名字"), &window);
    QToolButton* flatTool = new QToolButton(&window);
    QPushButton* flatPush = new QPushButton(QStringLiteral("发送"), &window);
    QPushButton* plain = new QPushButton(QStringLiteral("取消"), &window);

    RingWindow() {
        auto* row = new QHBoxLayout(&window);
        auto* flat = new QWidget(&window);
        flat->setStyleSheet(QString::fromLatin1(kFlatSheet));
        auto* flatRow = new QHBoxLayout(flat);
        flatTool->setParent(flat);
        flatPush->setParent(flat);
        flatTool->setText(QStringLiteral("表情"));
        flatRow->addWidget(flatTool);
        flatRow->addWidget(flatPush);
        row->addWidget(input);
        row->addWidget(flat);
        row->addWidget(plain);
        window.resize(480, 80);
        window.show();
        window.activateWindow();
    }
};

} // namespace

class TestKeyboardFocusRing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(*qApp); }

    void tabOutlinesFlatButtonsAndTheMouseHidesIt() {
        RingWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.input->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w.input->hasFocus());

        tab();
        QTRY_VERIFY(w.flatTool->hasFocus());
        QVERIFY(KeyboardFocusRing::isShownOn(w.flatTool));
        QVERIFY(ringPixels(w.flatTool) >= 8);

        tab();
        QTRY_VERIFY(w.flatPush->hasFocus());
        QVERIFY(!KeyboardFocusRing::isShownOn(w.flatTool));
        QCOMPARE(ringPixels(w.flatTool), 0);
        QVERIFY(KeyboardFocusRing::isShownOn(w.flatPush));
        QVERIFY(ringPixels(w.flatPush) >= 8);

        // The style draws its own frame on a button it styles.
        tab();
        QTRY_VERIFY(w.plain->hasFocus());
        QVERIFY(!KeyboardFocusRing::isShownOn(w.plain));

        tab(true);
        QTRY_VERIFY(w.flatPush->hasFocus());
        QVERIFY(KeyboardFocusRing::isShownOn(w.flatPush));
        // A press hides it, and focus the mouse gives draws none.
        QTest::mouseClick(w.flatTool, Qt::LeftButton);
        QVERIFY(!KeyboardFocusRing::isShownOn(w.flatPush));
        w.flatTool->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w.flatTool->hasFocus());
        QVERIFY(!KeyboardFocusRing::isShownOn(w.flatTool));
        QCOMPARE(ringPixels(w.flatTool), 0);
    }

    // A button that paints itself gets the outline too, and on its accent
    // fill the outline's white lining shows.
    void aButtonThatPaintsItselfIsOutlinedOnItsFill() {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* input = new QLineEdit(&window);
        auto* tile = new AccentTile(&window);
        row->addWidget(input);
        row->addWidget(tile);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        input->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(input->hasFocus());
        QCOMPARE(liningPixels(tile), 0);
        tab();
        QTRY_VERIFY(tile->hasFocus());
        QVERIFY(KeyboardFocusRing::isShownOn(tile));
        // A line round the inside of the tile.
        QVERIFY2(liningPixels(tile) > tile->width() + tile->height(),
                 qPrintable(QString::number(liningPixels(tile))));
    }

    // Tab where the focus cannot move (the window's only stop) still shows
    // where it is.
    void tabOnTheOnlyStopOutlinesIt() {
        QWidget window;
        window.setStyleSheet(QString::fromLatin1(kFlatSheet));
        auto* row = new QHBoxLayout(&window);
        auto* only = new QPushButton(QStringLiteral("挂断"), &window);
        row->addWidget(only);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(only, Qt::LeftButton);
        only->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(only->hasFocus());
        QVERIFY(!KeyboardFocusRing::isShownOn(only));
        tab();
        QVERIFY(only->hasFocus());
        QVERIFY(KeyboardFocusRing::isShownOn(only));
        QVERIFY(ringPixels(only) >= 8);
        tab(true);
        QVERIFY(KeyboardFocusRing::isShownOn(only));
        QTest::mouseClick(only, Qt::LeftButton);
        QVERIFY(!KeyboardFocusRing::isShownOn(only));
    }

    void theOutlineComesBackWithTheFocusAfterASheet() {
        RingWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.input->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w.input->hasFocus());
        tab();
        QTRY_VERIFY(w.flatTool->hasFocus());
        QPointer<QDialog> sheet = new QDialog(&w.window);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QVERIFY(!KeyboardFocusRing::isShownOn(w.flatTool));
        sheet->close();
        // The window manager gives the window back its activation.
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QTRY_VERIFY(w.flatTool->hasFocus());
        QTRY_VERIFY(KeyboardFocusRing::isShownOn(w.flatTool));
    }
};

QTEST_MAIN(TestKeyboardFocusRing)
#include "test_keyboard_focus_ring.moc"
