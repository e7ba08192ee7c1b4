/*
 * Tests AvatarView: the placeholder letter taken from a name, the placeholder painted on the
 * accent or on grey, a downloaded image cropped to fill the square, reuse of an image already in
 * memory, keeping the old image when a new URL fails, and Theme values reaching the application.
 * The class owns a fake HTTP server; initTestCase starts it and registers three canned replies,
 * and url() resolves paths against its base URL, so every network test depends on initTestCase
 * having run. Results are checked by grabbing the view and sampling pixels with a tolerance.
 */
#include "services/avatars/avatar_image_cache.h"
#include "storage/app_cache.h"
#include "support/test_env.h"
#include "views/common/avatar_view.h"
#include "views/common/theme.h"

#include <fakezorq/fake_zorq.h>

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

// 200×100: a green quarter on each side of a red half. Filling a square
// shows only the red middle; fitting it would show green at the edges.
QByteArray wideAvatarPng() {
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QPainter(&image).fillRect(50, 0, 100, 100, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded to PNG in memory, so the server serves real bytes under image/png.
    image.save(&buffer, "PNG");
    return bytes;
}

// One uniform colour lets a sample taken anywhere on the view tell which image is shown.
QByteArray solidPng(QColor colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage render(AvatarView& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The per-channel tolerance absorbs antialiasing and rounding, and alpha is ignored; with 40, as
// in personSymbolOnGreyWithoutText, a colour only fails to be near when one channel differs by
// more than 40.
bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// QRect bottom() and right() are inclusive, so QRect(10, 10, 20, 20) scans x and y from 10 to 29,
// 400 pixels.
int whitePixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 240) ++count;
    return count;
}

} // namespace

class TestAvatarView : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    // One server serves all test functions, so call counts add up across them and are compared as
    // before and after.
    fakezorq::FakeZorq m_server;

    QUrl url(const QString& path) const { return m_server.baseUrl().resolved(QUrl(path)); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_server.setReply(QStringLiteral("/a/wide.png"),
                          fakezorq::Reply::raw(200, wideAvatarPng(), "image/png"));
        m_server.setReply(QStringLiteral("/a/blue.png"),
                          fakezorq::Reply::raw(200, solidPng(Qt::blue), "image/png"));
        m_server.setReply(QStringLiteral("/a/missing.png"), fakezorq::Reply::raw(404, "no"));
    }

    // Leading spaces, tabs and line breaks are skipped, blank or empty text gives an empty string,
    // case is kept, and the letter is a whole grapheme: e plus a combining accent, or an emoji
    // with its skin-tone modifier.
    void placeholderLetter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("letter");
        QTest::newRow("leading spaces") << QStringLiteral("  张三") << QStringLiteral("张");
        QTest::newRow("line breaks and tabs")
            << QStringLiteral("\n\t李四 ") << QStringLiteral("李");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("kept lower case") << QStringLiteral("alice") << QStringLiteral("a");
        QTest::newRow("combining mark")
            << QStringLiteral("e\u0301ric") << QStringLiteral("e\u0301");
        QTest::newRow("emoji with modifier")
            << QStringLiteral("\U0001F44D\U0001F3FDok") << QStringLiteral("\U0001F44D\U0001F3FD");
    }
    void placeholderLetter() {
        QFETCH(QString, text);
        QFETCH(QString, letter);
        QCOMPARE(AvatarView::placeholderLetter(text), letter);
    }

    void letterOnTheAccentColour() {
        AvatarView view(QUrl(), 40, 8, QStringLiteral("  张三"));
        QCOMPARE(view.size(), QSize(40, 40));
        QVERIFY(view.image().isNull());
        const QImage shot = render(view);
        // (3, 20) and (36, 20) lie just inside the left and right edges at mid-height, clear of
        // the rounded corners, so they show the fill.
        QVERIFY(near(shot.pixelColor(3, 20), Theme::primary()));
        QVERIFY(near(shot.pixelColor(36, 20), Theme::primary()));
        // The rounded corner is cut away.
        QVERIFY(!near(shot.pixelColor(0, 0), Theme::primary()));
        // The letter is drawn in white in the middle.
        QVERIFY(whitePixels(shot, QRect(10, 10, 20, 20)) > 10);
    }

    void personSymbolOnGreyWithoutText() {
        AvatarView view(QUrl(), 40, 8, QStringLiteral("   "));
        const QImage shot = render(view);
        const QColor fill = shot.pixelColor(3, 20);
        QVERIFY(!near(fill, Theme::primary(), 40));
        QVERIFY(std::abs(fill.red() - fill.green()) < 8 &&
                std::abs(fill.green() - fill.blue()) < 8);
        // The head sits above the centre, brighter than the grey around it.
        QVERIFY(qGray(shot.pixel(20, 16)) > qGray(fill.rgb()) + 15);
    }

    void imageFillsTheSquare() {
        AvatarView view(url(QStringLiteral("/a/wide.png")), 40, 0, QStringLiteral("张三"));
        QSignalSpy changed(&view, &AvatarView::imageChanged);
        QVERIFY(changed.wait(10000));
        // Decoded at the drawn size: the middle square, 40 px rounded up to 64.
        QCOMPARE(view.image().size(), QSize(64, 64));
        const QImage shot = render(view);
        // With corner 0 even (0, 0) shows the image, and (0, 20) would be green if the wide image
        // were fitted instead of filled.
        for (const QPoint p : {QPoint(0, 20), QPoint(20, 20), QPoint(39, 39), QPoint(0, 0)})
            QVERIFY2(near(shot.pixelColor(p), Qt::red), qPrintable(shot.pixelColor(p).name()));

        // A corner of 20 on a 40 px view cuts the corner pixel away, while the centre stays red.
        view.setCorner(20);
        const QImage round = render(view);
        QVERIFY(!near(round.pixelColor(0, 0), Qt::red));
        QVERIFY(near(round.pixelColor(20, 20), Qt::red));
    }

    void imageInMemoryShowsAtOnce() {
        AvatarView first(url(QStringLiteral("/a/blue.png")), 24, 4, {});
        QSignalSpy changed(&first, &AvatarView::imageChanged);
        QVERIFY(changed.wait(10000));
        // The first load's call count is recorded; the second view must have its image at once,
        // with no new request, so it came from memory.
        const int calls = m_server.callCount(QStringLiteral("/a/blue.png"));

        AvatarView second(url(QStringLiteral("/a/blue.png")), 24, 4, {});
        QVERIFY(!second.image().isNull());
        QVERIFY(near(render(second).pixelColor(12, 12), Qt::blue));
        QCOMPARE(m_server.callCount(QStringLiteral("/a/blue.png")), calls);
    }

    void aFailedNewURLKeepsThePreviousImage() {
        AvatarView view(url(QStringLiteral("/a/blue.png")), 24, 4, QStringLiteral("王"));
        QTRY_VERIFY_WITH_TIMEOUT(!view.image().isNull(), 10000);
        QSignalSpy changed(&view, &AvatarView::imageChanged);

        view.setUrl(url(QStringLiteral("/a/missing.png")));
        // Waiting on the same URL joins or follows the view's own request.
        QVERIFY(QCoro::waitFor(AvatarImageCache::shared().image(view.url())).isNull());
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QVERIFY(near(render(view).pixelColor(12, 12), Qt::blue));

        // A URL that works replaces it; no URL at all brings the placeholder.
        view.setUrl(url(QStringLiteral("/a/wide.png")));
        // The 24 px view decodes at 32, just as 40 became 64.
        QTRY_COMPARE_WITH_TIMEOUT(view.image().size(), QSize(32, 32), 10000);
        view.setUrl(QUrl());
        // Clearing the URL drops the image at once, with no wait.
        QVERIFY(view.image().isNull());
        QVERIFY(near(render(view).pixelColor(2, 12), Theme::primary()));
    }

    void themeReachesTheApplication() {
        // QColor equality compares the spec as well, so the spec is checked to be Rgb, which the
        // palette comparisons rely on.
        QCOMPARE(Theme::primary(), QColor(5, 173, 138));
        QCOMPARE(Theme::primary().spec(), QColor::Rgb);
        QCOMPARE(Theme::settingsText().alphaF(), 0.92f);
        Theme::apply(*qApp);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), Theme::primary());
        QCOMPARE(QApplication::palette().color(QPalette::Window), Theme::bg());
        QVERIFY(qApp->styleSheet().contains(Theme::primary().name()));
        // Resets the style sheet that apply set on the application.
        qApp->setStyleSheet({});
    }
};

// QTEST_MAIN builds the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestAvatarView)
#include "test_avatar_view.moc"
