#include "views/login/qr_code_image.h"

#include <QTest>

using namespace kivo;

class TestQRCodeImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyTextGivesNoImage() { QVERIFY(!QRCodeImage::generate(QString())); }

    void tooLongTextGivesNoImage() { QVERIFY(!QRCodeImage::generate(QString(5000, u'x'))); }

    void codeIsCrispAndSquare_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modules");
        // Byte mode at level M: up to 14 bytes fit version 1, 26 version 2.
        QTest::newRow("version 1") << u"zorqim://x"_qs << 21;
        QTest::newRow("version 2") << u"zorqim://weblogin/abc"_qs << 25;
        QTest::newRow("utf-8 bytes") << u"登录登录登录登录登"_qs << 29; // 27 bytes
    }
    void codeIsCrispAndSquare() {
        QFETCH(QString, text);
        QFETCH(int, modules);
        const std::optional<QImage> image = QRCodeImage::generate(text);
        QVERIFY(image);
        QCOMPARE(image->width(), modules * 10);
        QCOMPARE(image->height(), modules * 10);
        // The finder pattern: a dark outer ring, a light ring, a dark centre,
        // each module a solid 10×10 block.
        QCOMPARE(image->pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(image->pixel(9, 9), qRgb(0, 0, 0));
        QCOMPARE(image->pixel(15, 15), qRgb(255, 255, 255));
        QCOMPARE(image->pixel(35, 35), qRgb(0, 0, 0));
        QCOMPARE(image->pixel(75, 75), qRgb(255, 255, 255)); // the separator
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) {
                const QRgb pixel = image->pixel(x, y);
                QVERIFY(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
            }
    }
};

QTEST_MAIN(TestQRCodeImage)
#include "test_qr_code_image.moc"
