/*
 * Tests RemotePictureLoader against local fake servers. The static decode step is checked for
 * fitting a box, cropping to the centre, and refusing oversized or non-raster input. The loader
 * itself is checked for sharing one download among rows, storing bodies in the disk URL cache,
 * remembering failures, cutting off endless bodies, releasing its timers, and keeping cookies and
 * https on the right hops. halvesPng builds real PNG bytes with a known colour layout so pixels
 * can be checked, and pngClaiming forges the size in the header. init resets the API fixture and
 * clears the other servers' routes and request logs, so no test sees another's replies or
 * requests.
 */
#include "services/avatars/remote_picture_loader.h"
#include "storage/app_cache.h"
#include "storage/secret_store.h"
#include "support/api_fixture.h"
#include "support/test_tls.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QNetworkDiskCache>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

using namespace kivo;

namespace {

// w×h: left half red, right half blue.
QByteArray halvesPng(int w, int h) {
    // RGB32 carries no alpha, so a pixel read back compares exactly against QColor(Qt::red) or
    // QColor(Qt::blue).
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Blue starts at w / 2 and is w - w / 2 wide, so for an odd width such as 5, red covers
    // columns 0–1 and blue covers columns 2–4. The temporary QPainter is destroyed at the end of
    // the statement, which ends painting before the image is saved.
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the decoded colours are exactly the painted ones.
    image.save(&buffer, "PNG");
    return bytes;
}

// A real 1×1 PNG whose header claims another size: what a hostile server can
// send to make a reader allocate gigabytes.
QByteArray pngClaiming(quint32 w, quint32 h) {
    // A 1×1 picture keeps the body tiny, so only the lie in the header can make it large.
    QByteArray bytes = halvesPng(1, 1);
    // Signature (8), IHDR length (4), "IHDR" (4), width, height at 16 and 20.
    qToBigEndian(w, bytes.data() + 16);
    qToBigEndian(h, bytes.data() + 20);
    // The PNG chunk CRC covers the 4-byte type starting at offset 12 plus the 13 IHDR data bytes,
    // and it is stored right after them at 16 + 13 = 29. Without recomputing it, a decoder could
    // reject the file for a bad checksum, and the test would no longer show that the claimed size
    // is what gets refused.
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 4 + 13));
    qToBigEndian(crc, bytes.data() + 29);
    return bytes;
}

// Merges the row ids from every picturesArrived emission and checks that the wanted set is a
// subset. How the rows were split across emissions does not matter here; tests that care about
// that count the emissions separately.
bool hasRows(const QSignalSpy& spy, const QSet<qint64>& rows) {
    QSet<qint64> seen;
    for (const auto& call : spy)
        seen.unite(call.at(0).value<QSet<qint64>>());
    return seen.contains(rows);
}

} // namespace

class TestRemotePictureLoader : public QObject {
    Q_OBJECT

    test::APIFixture m_api;
    fakezorq::FakeZorq m_other;  // another origin
    fakezorq::FakeZorq m_secure; // an https origin

    // Resolves an absolute path against the fake API server's base URL.
    QUrl url(const QString& path) const { return m_api.server.baseUrl().resolved(QUrl(path)); }

private Q_SLOTS:
    // Registering QSet<qint64> lets QSignalSpy hold picturesArrived's argument. The third server
    // starts with TLS so https redirects can be tested.
    void initTestCase() {
        qRegisterMetaType<QSet<qint64>>();
        QVERIFY(m_api.start());
        QVERIFY(m_other.start());
        QVERIFY(m_secure.startTls(test::loopbackServerTls()));
    }

    void init() {
        m_api.reset();
        for (fakezorq::FakeZorq* server : {&m_other, &m_secure}) {
            server->clearRoutes();
            server->clearRequests();
        }
    }

    // The fit column is 0 for contain and 1 for cover. Contain scales 2000×1000 into 100×100 by
    // 0.05, giving 100×50, and scales 1000×2000 into 220×220, giving 110×220. A 40×20 source stays
    // 40×20 because pictures are never enlarged. Cover fills 100×100 from 2000×1000. A small 60×30
    // source under cover becomes a 30×30 square cut at its shorter side, again without enlarging.
    void decodesNoLargerThanTheBox_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("wide, contain")
            << QSize(2000, 1000) << QSize(100, 100) << 0 << QSize(100, 50);
        QTest::newRow("tall, contain")
            << QSize(1000, 2000) << QSize(220, 220) << 0 << QSize(110, 220);
        QTest::newRow("small, never enlarged")
            << QSize(40, 20) << QSize(220, 220) << 0 << QSize(40, 20);
        QTest::newRow("wide, cover")
            << QSize(2000, 1000) << QSize(100, 100) << 1 << QSize(100, 100);
        QTest::newRow("small, cover") << QSize(60, 30) << QSize(100, 100) << 1 << QSize(30, 30);
    }
    // decode also reports the source's own size through the pointer, and it must be the full
    // source size even when the image is scaled down.
    void decodesNoLargerThanTheBox() {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(int, fit);
        QFETCH(QSize, decoded);
        QSize natural;
        const QImage image =
            RemotePictureLoader::decode(halvesPng(source.width(), source.height()), box,
                                        fit ? PictureFit::cover : PictureFit::contain, &natural);
        QCOMPARE(image.size(), decoded);
        QCOMPARE(natural, source);
    }

    // Covering 300×100 into 50×50 takes the middle 100×100 square, x from 100 to 200. That square
    // is split at x 150, so the scaled image is red on its left and blue on its right. A crop
    // anchored at the left edge would be all red and fail the check on pixel 45.
    void coverKeepsTheMiddle() {
        // 300×100 halves: the middle square is half red, half blue.
        const QImage image =
            RemotePictureLoader::decode(halvesPng(300, 100), {50, 50}, PictureFit::cover);
        QCOMPARE(image.size(), QSize(50, 50));
        QCOMPARE(image.pixelColor(5, 25), QColor(Qt::red));
        QCOMPARE(image.pixelColor(45, 25), QColor(Qt::blue));
    }

    void refusesHugeOrForeignPictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("claims 30000 x 30000") << pngClaiming(30000, 30000);
        QTest::newRow("not a picture") << QByteArray("{\"ok\":false}");
        QTest::newRow("svg") << QByteArray(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
        QTest::newRow("empty") << QByteArray();
    }
    // A null QImage is how decode refuses input. The rows cover a forged huge header, JSON, SVG
    // text and no bytes at all.
    void refusesHugeOrForeignPictures() {
        QFETCH(QByteArray, bytes);
        QVERIFY(RemotePictureLoader::decode(bytes, {100, 100}, PictureFit::contain).isNull());
    }

    // Three rows ask for one URL with two different boxes and fits. Each gets loading, one request
    // reaches the server, and a single picturesArrived names all three rows.
    void oneDownloadForEveryRowThatAsks() {
        m_api.server.setReply("/p/a.png",
                              fakezorq::Reply::raw(200, halvesPng(400, 200), "image/png"));
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        const QUrl a = url("/p/a.png");
        QCOMPARE(loader.picture(a, {100, 100}, PictureFit::contain, 1).state,
                 PictureState::loading);
        QCOMPARE(loader.picture(a, {100, 100}, PictureFit::contain, 2).state,
                 PictureState::loading);
        QCOMPARE(loader.picture(a, {40, 40}, PictureFit::cover, 3).state, PictureState::loading);
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, {1, 2, 3}), 10000);
        // The rows are named together, once.
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(m_api.server.callCount("/p/a.png"), 1);

        // Once arrived, the same 400×200 download answers each box: 100×50 for contain, 40×40 for
        // cover. It also reports its natural size and one started request.
        const RemotePicture fitted = loader.picture(a, {100, 100}, PictureFit::contain, 1);
        QCOMPARE(fitted.state, PictureState::loaded);
        QCOMPARE(fitted.image.size(), QSize(100, 50));
        QCOMPARE(loader.peek(a, {40, 40}, PictureFit::cover).image.size(), QSize(40, 40));
        QCOMPARE(loader.naturalSize(a), std::optional<QSize>(QSize(400, 200)));
        QCOMPARE(loader.requestsStarted(), 1);
    }

    // After arrival, a QNetworkDiskCache opened on the application's URL cache directory holds the
    // body byte for byte.
    void theResponseLandsInTheSharedURLCache() {
        m_api.server.setReply("/p/cached.png",
                              fakezorq::Reply::raw(200, halvesPng(20, 10), "image/png"));
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        loader.picture(url("/p/cached.png"), {10, 10}, PictureFit::contain, 1);
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, {1}), 10000);
        QNetworkDiskCache cache;
        cache.setCacheDirectory(AppCache::urlCacheDir());
        // QNetworkDiskCache::data hands the caller a device it must delete, so unique_ptr owns it.
        const std::unique_ptr<QIODevice> body(cache.data(url("/p/cached.png")));
        QVERIFY(body);
        QCOMPARE(body->readAll(), halvesPng(20, 10));
    }

    // An HTTP error and a 200 whose body is not a picture must both count as failures.
    void failuresAreRememberedAndReported_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("no");
        QTest::newRow("not a picture") << 200 << QByteArray("<html>login</html>");
    }
    // A failure is kept per URL rather than per box: a different box and fit for row 8 is answered
    // failed at once, and the server sees only one request.
    void failuresAreRememberedAndReported() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_api.server.setReply("/p/bad", fakezorq::Reply::raw(status, body, "text/html"));
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        loader.picture(url("/p/bad"), {50, 50}, PictureFit::contain, 7);
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, {7}), 10000);
        QCOMPARE(loader.peek(url("/p/bad"), {50, 50}, PictureFit::contain).state,
                 PictureState::failed);
        // Any box of a failed picture fails without asking again.
        QCOMPARE(loader.picture(url("/p/bad"), {80, 80}, PictureFit::cover, 8).state,
                 PictureState::failed);
        QCOMPARE(m_api.server.callCount("/p/bad"), 1);
    }

    // The first request to this path gets a body that never ends. The loader must end the download
    // itself within the 60-second wait and mark the picture failed.
    void anEndlessAnswerIsCutOff() {
        m_api.server.setReply("/p/endless", fakezorq::Reply::raw(200, "x", "image/png"));
        m_api.server.endlessNth("/p/endless", 1);
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        loader.picture(url("/p/endless"), {50, 50}, PictureFit::contain, 1);
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, {1}), 60000);
        QCOMPARE(loader.peek(url("/p/endless"), {50, 50}, PictureFit::contain).state,
                 PictureState::failed);
    }

    // A download's time bound ends with the download: every view built asks
    // for its pictures, and a bound that waited out its two minutes would
    // keep one timer alive per picture asked for meanwhile.
    void aFinishedDownloadLeavesNoTimerBehind() {
        // Flushing deferred deletes first removes objects left pending by earlier tests, so they
        // do not count in the baseline of the dispatcher's children.
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qsizetype timersBefore = dispatcher->children().size();
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        QSet<qint64> rows;
        // Five distinct URLs, so five separate downloads each start and finish.
        for (qint64 row = 1; row <= 5; ++row) {
            const QString path = QStringLiteral("/p/timer-%1.png").arg(row);
            m_api.server.setReply(path, fakezorq::Reply::raw(200, halvesPng(20, 10), "image/png"));
            loader.picture(url(path), {10, 10}, PictureFit::contain, row);
            rows.insert(row);
        }
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, rows), 10000);
        // QTRY_COMPARE keeps polling, since teardown can finish after the signal through deferred
        // deletion.
        QTRY_COMPARE(dispatcher->children().size(), timersBefore);
    }

    // The session token is stored under CookieStore::tokenKey. The request to our own origin must
    // carry it in Cookie. The redirected hop to the other server still loads the picture, but must
    // carry neither Cookie nor the zorq-imei header.
    void theSessionCookieStaysWithOurOrigins() {
        SecretStore::setValue(QString::fromLatin1(CookieStore::tokenKey), QStringLiteral("t1"));
        const QByteArray png = halvesPng(10, 10);
        m_api.server.setReply("/p/own.png", fakezorq::Reply::raw(200, png, "image/png"));
        m_other.setReply("/p/far.png", fakezorq::Reply::raw(200, png, "image/png"));
        // Our own server redirects to another origin: that hop gets no cookie.
        m_api.server.setReply(
            "/p/moved.png",
            fakezorq::Reply::raw(302, "", "text/plain")
                .withHeader("Location",
                            m_other.baseUrl().resolved(QUrl("/p/far.png")).toEncoded()));
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        loader.picture(url("/p/own.png"), {10, 10}, PictureFit::contain, 1);
        loader.picture(url("/p/moved.png"), {10, 10}, PictureFit::contain, 2);
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, {1, 2}), 10000);

        QCOMPARE(loader.peek(url("/p/moved.png"), {10, 10}, PictureFit::contain).state,
                 PictureState::loaded);
        const auto own = m_api.server.requests("/p/own.png");
        QCOMPARE(own.size(), 1);
        QVERIFY(own.first().header("Cookie").contains("t1"));
        const auto far = m_other.requests("/p/far.png");
        QCOMPARE(far.size(), 1);
        QVERIFY(!far.first().hasHeader("Cookie"));
        QVERIFY(!far.first().hasHeader("zorq-imei"));
    }

    // An https redirect to another https path loads. A redirect from https to the plain-http API
    // server fails after the single request to /p/down.png. The plain server records no request at
    // all; init cleared its log beforehand.
    void neverFollowsHttpsDownToPlainHttp() {
        const test::TrustedTestAuthority trust;
        const QByteArray png = halvesPng(10, 10);
        const auto movedTo = [](const QUrl& base, const QString& path) {
            return fakezorq::Reply::raw(302, "", "text/plain")
                .withHeader("Location", base.resolved(QUrl(path)).toEncoded());
        };
        m_api.server.setReply("/p/plain.png", fakezorq::Reply::raw(200, png, "image/png"));
        m_secure.setReply("/p/safe.png", fakezorq::Reply::raw(200, png, "image/png"));
        m_secure.setReply("/p/moved.png", movedTo(m_secure.baseUrl(), "/p/safe.png"));
        m_secure.setReply("/p/down.png", movedTo(m_api.server.baseUrl(), "/p/plain.png"));
        const QUrl moved = m_secure.baseUrl().resolved(QUrl("/p/moved.png"));
        const QUrl down = m_secure.baseUrl().resolved(QUrl("/p/down.png"));
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        loader.picture(moved, {10, 10}, PictureFit::contain, 1);
        loader.picture(down, {10, 10}, PictureFit::contain, 2);
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, {1, 2}), 10000);

        QCOMPARE(loader.peek(moved, {10, 10}, PictureFit::contain).state, PictureState::loaded);
        QCOMPARE(loader.peek(down, {10, 10}, PictureFit::contain).state, PictureState::failed);
        QCOMPARE(m_secure.callCount("/p/down.png"), 1);
        QVERIFY(m_api.server.requests().isEmpty());
    }

    // A 302 with no Location header ends as failed after one request, with no retry.
    void aRedirectWithoutAPlaceFailsAtOnce() {
        m_api.server.setReply("/p/nowhere.png", fakezorq::Reply::raw(302, "", "text/plain"));
        RemotePictureLoader loader;
        QSignalSpy arrived(&loader, &RemotePictureLoader::picturesArrived);
        loader.picture(url("/p/nowhere.png"), {10, 10}, PictureFit::contain, 1);
        QTRY_VERIFY_WITH_TIMEOUT(hasRows(arrived, {1}), 10000);
        QCOMPARE(loader.peek(url("/p/nowhere.png"), {10, 10}, PictureFit::contain).state,
                 PictureState::failed);
        QCOMPARE(m_api.server.callCount("/p/nowhere.png"), 1);
    }
};

QTEST_MAIN(TestRemotePictureLoader)
#include "test_remote_picture_loader.moc"
