/*
 * Checks the screenshot selection overlay, which shows a captured still and reports the region
 * dragged over it through its finished signal, or a null image when cancelled. The tests cover
 * scaling from widget pixels to still pixels on a double-density still, a drag too small to count,
 * three ways to cancel, and that only one answer is ever sent. A heap-built overlay is expected to
 * delete itself when closed. The overlays built on the stack turn that attribute off.
 */
#include "views/common/screenshot_selection_overlay.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

// A still with four coloured quarters.
QImage quarters(QSize size) {
    // Red top-left, green top-right, blue bottom-left and yellow bottom-right, so a pixel's colour
    // shows which quarter a region came from.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, w, h, Qt::green);
    painter.fillRect(0, h, w, h, Qt::blue);
    painter.fillRect(w, h, w, h, Qt::yellow);
    return image;
}

} // namespace

class TestScreenshotSelectionOverlay : public QObject {
    Q_OBJECT
private slots:
    void dragSelectsTheRegion() {
        // The still has twice the widget's pixels, like a high-density screen.
        auto* overlay = new ScreenshotSelectionOverlay(quarters({400, 300}));
        overlay->setGeometry(0, 0, 200, 150);
        overlay->show();
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        QSignalSpy spy(overlay, &ScreenshotSelectionOverlay::finished);
        QPointer<ScreenshotSelectionOverlay> alive(overlay);

        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(110, 80));
        QTest::mouseMove(overlay, QPoint(150, 120));
        // Press at (110,80) and release at (190,140) span 80x60 widget pixels, which doubles to
        // 160x120 in the still. The region starts at (220,160), past the midpoint (200,150), so it
        // lies in the yellow quarter.
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(190, 140));

        QCOMPARE(spy.size(), 1);
        const QImage region = spy[0][0].value<QImage>();
        QCOMPARE(region.size(), QSize(160, 120));
        QCOMPARE(region.pixelColor(5, 5), QColor(Qt::yellow));
        QTRY_VERIFY(!alive); // closed and gone
    }

    void tinyDragIsNoSelection() {
        ScreenshotSelectionOverlay overlay(quarters({200, 150}));
        // Self-deletion is turned off because the overlay lives on the stack and must not be
        // deleted on close.
        overlay.setAttribute(Qt::WA_DeleteOnClose, false);
        overlay.resize(200, 150);
        overlay.show();
        QSignalSpy spy(&overlay, &ScreenshotSelectionOverlay::finished);
        QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(10, 10));
        // A one-pixel drag sends nothing and leaves the overlay open.
        QTest::mouseRelease(&overlay, Qt::LeftButton, {}, QPoint(11, 10));
        QCOMPARE(spy.size(), 0);
        QVERIFY(overlay.isVisible());
    }

    void cancelling_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("escape") << 0;
        QTest::newRow("right button") << 1;
        QTest::newRow("closed") << 2;
    }
    void cancelling() {
        QFETCH(int, how);
        ScreenshotSelectionOverlay overlay(quarters({200, 150}));
        overlay.setAttribute(Qt::WA_DeleteOnClose, false);
        overlay.resize(200, 150);
        overlay.show();
        QSignalSpy spy(&overlay, &ScreenshotSelectionOverlay::finished);
        if (how == 0)
            QTest::keyClick(&overlay, Qt::Key_Escape);
        else if (how == 1)
            QTest::mouseClick(&overlay, Qt::RightButton, {}, QPoint(20, 20));
        else
            overlay.close();
        QCOMPARE(spy.size(), 1);
        // Every way of cancelling sends a null image and hides the overlay.
        QVERIFY(spy[0][0].value<QImage>().isNull());
        QVERIFY(!overlay.isVisible());
        // Only one answer, whatever follows.
        overlay.close();
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_MAIN(TestScreenshotSelectionOverlay)
#include "test_screenshot_selection_overlay.moc"
