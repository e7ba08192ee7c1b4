/*
 * Tests AvatarImageCache against a local FakeZorq HTTP server: download sharing, failures that are
 * not remembered, a disk tier named by the URL's key, a memory tier, the allowed image formats,
 * decoding at the drawn size, and bounded downloads. The ImageMemoryCache tests check its count
 * and cost limits on their own. init clears the server's routes and requests and deletes the app
 * cache root, so each test starts with no disk files. collect lets many coroutine requests run at
 * once while the test waits on the list it fills.
 */
#include "services/avatars/avatar_image_cache.h"
#include "services/avatars/image_memory_cache.h"
#include "storage/app_cache.h"
#include "support/test_env.h"

#include <fakezorq/fake_zorq.h>

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace kivo;

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    // If there is no writer for the format, save fails and the bytes stay empty;
    // onlyAvatarFormatsDecode checks for that.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngOf(QColor colour, QSize size = {8, 8}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return encoded(image, "PNG");
}

// Red on the left third, green in the middle, blue on the right.
QImage threeBands(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // Width 4500 gives third 1500: columns 0 to 1499 are red, 1500 to 2999 green, 3000 to 4499
    // blue.
    const int third = size.width() / 3;
    image.fill(Qt::green);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < third; ++x)
            line[x] = qRgb(255, 0, 0);
        for (int x = size.width() - third; x < size.width(); ++x)
            line[x] = qRgb(0, 0, 255);
    }
    return image;
}

// One red pixel: there is no GIF writer to make one.
const QByteArray kRedGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         35);

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing file reads as empty bytes, so comparisons fail instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failed open records a test failure and returns from this helper only.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Awaits one image and appends it, so that many requests can run at once.
QCoro::Task<> collect(AvatarImageCache& cache, QUrl url, QList<QImage>& into) {
    // Callers drop the returned task; the coroutine finishes later from the event loop and appends
    // its image then.
    QCoro::Task<QImage> pending = cache.image(url);
    const QImage image = co_await pending;
    into.append(image);
}

} // namespace

class TestAvatarImageCache : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    fakezorq::FakeZorq m_server;
    const QByteArray m_red = pngOf(Qt::red);

    QUrl url(const QString& path) const { return m_server.baseUrl().resolved(QUrl(path)); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }

    void init() {
        // Deleting the cache root leaves the disk tier empty at the start of every test.
        m_server.clearRoutes();
        m_server.clearRequests();
        QDir(AppCache::root()).removeRecursively();
    }

    void cacheKeyIsTheURLsSHA256() {
        QCOMPARE(
            AvatarImageCache::cacheKey(
                QUrl(QStringLiteral("https://res.example.com/avatar/1.png"))),
            QStringLiteral("4843ec2b1b4b017f998f58f8923ee00e685fc94e9fc056edfc82f98111127ded"));
        const QString key = QStringLiteral("abc");
        // A disk file is the key plus ".img" under the avatar directory.
        QCOMPARE(AvatarImageCache::diskPath(key),
                 AppCache::avatarDir() + QStringLiteral("/abc.img"));
    }

    void concurrentRequestsShareOneDownload() {
        const QString path = QStringLiteral("/avatar/shared.png");
        m_server.setReply(path, fakezorq::Reply::raw(200, m_red, "image/png"));
        // Holding the first reply for 200 ms keeps all 20 requests in flight, so a call count of 1
        // shows they shared one download.
        m_server.delayNth(path, 1, 200);
        AvatarImageCache cache;
        QList<QImage> images;
        for (int i = 0; i < 20; ++i)
            collect(cache, url(path), images);
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 20, 10000);

        QCOMPARE(m_server.callCount(path), 1);
        for (const QImage& image : images) {
            QVERIFY(!image.isNull());
            QCOMPARE(image, images.first());
        }
        QCOMPARE(images.first().pixelColor(0, 0), QColor(Qt::red));
        const auto request = m_server.requests(path).first();
        QCOMPARE(request.header("Accept"), QByteArray("image/*"));
        // Avatar downloads ask only for images and send no session cookie.
        QVERIFY(!request.hasHeader("Cookie"));
        // The bytes as they came are the disk tier.
        QCOMPARE(readFile(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)))),
                 m_red);
        QVERIFY(cache.memoryImage(url(path)).has_value());
    }

    void failuresGiveNoneAndAreNotRemembered_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("missing");
        // A 500 with a valid PNG body still fails, so the status alone decides; 299 is a success
        // status with a body that is not an image.
        QTest::newRow("server error") << 500 << m_red;
        QTest::newRow("not an image") << 299 << QByteArray("<html>");
    }
    void failuresGiveNoneAndAreNotRemembered() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const QString path = QStringLiteral("/avatar/fail-%1.png").arg(status);
        fakezorq::Reply reply = fakezorq::Reply::raw(status, body, "image/png");
        // A 2xx body is kept by the response cache unless told otherwise.
        if (status < 300) reply.withHeader("Cache-Control", "no-store");
        m_server.setReply(path, reply);
        AvatarImageCache cache;
        QVERIFY(QCoro::waitFor(cache.image(url(path))).isNull());
        QVERIFY(!QFile::exists(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)))));
        QVERIFY(!cache.memoryImage(url(path)));

        m_server.setReply(path, fakezorq::Reply::raw(200, m_red, "image/png"));
        QVERIFY(!QCoro::waitFor(cache.image(url(path))).isNull());
        // The second, successful ask reaches the server again, so the failure was not cached.
        QCOMPARE(m_server.callCount(path), 2);
    }

    void unreachableHostGivesNone() {
        AvatarImageCache cache;
        // An unreachable port and an empty URL both give a null image.
        QVERIFY(
            QCoro::waitFor(cache.image(QUrl(QStringLiteral("http://127.0.0.1:1/a.png")))).isNull());
        QVERIFY(QCoro::waitFor(cache.image(QUrl())).isNull());
    }

    void diskTierAnswersWithoutTheNetwork() {
        const QUrl u = url(QStringLiteral("/avatar/disk.png"));
        // The file is written before the cache exists; no server request and a filled memory tier
        // show the disk answered.
        writeFile(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(u)), pngOf(Qt::blue));
        AvatarImageCache cache;
        const QImage image = QCoro::waitFor(cache.image(u));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(m_server.requests().size(), 0);
        QVERIFY(cache.memoryImage(u).has_value());
    }

    void damagedDiskFileIsDownloadedAgain() {
        const QString path = QStringLiteral("/avatar/damaged.png");
        const QString file = AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)));
        // An undecodable disk file leads to a download, and the downloaded bytes replace it.
        writeFile(file, "not an image at all");
        m_server.setReply(path, fakezorq::Reply::raw(200, m_red, "image/png"));
        AvatarImageCache cache;
        QCOMPARE(QCoro::waitFor(cache.image(url(path))).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(m_server.callCount(path), 1);
        QCOMPARE(readFile(file), m_red);
    }

    void memoryTierAnswersFirst() {
        const QString path = QStringLiteral("/avatar/memory.png");
        m_server.setReply(path, fakezorq::Reply::raw(200, m_red, "image/png"));
        AvatarImageCache cache;
        QVERIFY(!QCoro::waitFor(cache.image(url(path))).isNull());
        QVERIFY(QFile::remove(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)))));
        // With the disk file gone and the server failing, only the memory tier can still give red,
        // and the call count stays 1.
        m_server.setReply(path, fakezorq::Reply::raw(500, {}));
        QCOMPARE(QCoro::waitFor(cache.image(url(path))).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(m_server.callCount(path), 1);
    }

    void clearingDuringADownloadLetsItFinish() {
        const QString path = QStringLiteral("/avatar/cleared.png");
        m_server.setReply(path, fakezorq::Reply::raw(200, m_red, "image/png"));
        m_server.delayNth(path, 1, 300);
        AvatarImageCache cache;
        QList<QImage> images;
        collect(cache, url(path), images);
        // Waiting until the server has the request puts clear() in the middle of the 300 ms delay;
        // the download still completes and is written to disk.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.callCount(path), 1, 10000);
        cache.clear();
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, 10000);
        QCOMPARE(images.first().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(readFile(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)))),
                 m_red);
    }

    void clearingTheAppCacheEmptiesTheSharedMemory() {
        const QString path = QStringLiteral("/avatar/app-clear.png");
        m_server.setReply(path, fakezorq::Reply::raw(200, m_red, "image/png"));
        AvatarImageCache& shared = AvatarImageCache::shared();
        QVERIFY(!QCoro::waitFor(shared.image(url(path))).isNull());
        QVERIFY(shared.memoryImage(url(path)).has_value());
        // AppCache::clear(false) empties both the shared memory tier and the disk files.
        QVERIFY(AppCache::clear(false).startsWith(QStringLiteral("已清理 ")));
        QVERIFY(!shared.memoryImage(url(path)).has_value());
        QVERIFY(!QFile::exists(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)))));
    }

    // --- The memory tier on its own ----------------------------------------------

    void memoryEvictsTheLeastRecentlyUsedPastTheCount() {
        ImageMemoryCache memory(3, 1'000'000);
        const QImage image(2, 2, QImage::Format_ARGB32);
        for (const char* key : {"a", "b", "c"})
            memory.insert(QLatin1StringView(key), image);
        // Reading a touches it, leaving b the least recently used, so inserting d evicts b.
        QVERIFY(memory.object(QStringLiteral("a")).has_value()); // a is now the newest
        memory.insert(QStringLiteral("d"), image);
        QCOMPARE(memory.count(), 3);
        QVERIFY(!memory.contains(QStringLiteral("b")));
        for (const char* key : {"a", "c", "d"})
            QVERIFY(memory.contains(QLatin1StringView(key)));
    }

    void memoryIsBoundedByCost() {
        ImageMemoryCache memory(100, 1000);
        // Cost is bytes: 10 by 10 ARGB32 pixels at 4 bytes each make 400; a null image costs 1.
        const QImage tenByTen(10, 10, QImage::Format_ARGB32); // 400
        QCOMPARE(ImageMemoryCache::costOf(tenByTen), 400);
        QCOMPARE(ImageMemoryCache::costOf(QImage()), 1);
        memory.insert(QStringLiteral("a"), tenByTen);
        memory.insert(QStringLiteral("b"), tenByTen);
        QCOMPARE(memory.totalCost(), 800);
        // A third 400 would make 1200, over the 1000 budget, so the oldest, a, goes.
        memory.insert(QStringLiteral("c"), tenByTen);
        QCOMPARE(memory.totalCost(), 800);
        QVERIFY(!memory.contains(QStringLiteral("a")));
        // Replacing a key does not count it twice.
        memory.insert(QStringLiteral("c"), tenByTen);
        QCOMPARE(memory.totalCost(), 800);
        // One image above the whole budget is not kept and evicts nothing.
        memory.insert(QStringLiteral("huge"), QImage(20, 20, QImage::Format_ARGB32));
        QVERIFY(!memory.contains(QStringLiteral("huge")));
        QCOMPARE(memory.count(), 2);
        memory.clear();
        QCOMPARE(memory.count(), 0);
        QCOMPARE(memory.totalCost(), 0);
    }

    // Only the raster formats an avatar can be are decoded, recognised by
    // their bytes: an SVG (which may pull in local files) or a BMP is not.
    void onlyAvatarFormatsDecode_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QTest::newRow("png") << encoded(red, "PNG") << true;
        QTest::newRow("jpeg") << encoded(red, "JPEG") << true;
        QTest::newRow("gif") << kRedGif << true;
        QTest::newRow("webp") << encoded(red, "WEBP") << true;
        QTest::newRow("bmp") << encoded(red, "BMP") << false;
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                           "width=\"8\" height=\"8\"><image width=\"8\" "
                                           "height=\"8\" xlink:href=\"file:///etc/hostname\"/>"
                                           "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>")
                             << false;
    }
    void onlyAvatarFormatsDecode() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QVERIFY(!body.isEmpty());
        // Each row gets its own URL from its data tag, and every reply says image/png, so only the
        // bytes decide the format.
        const QString path = QStringLiteral("/avatar/format-%1").arg(QTest::currentDataTag());
        m_server.setReply(path, fakezorq::Reply::raw(200, body, "image/png"));
        AvatarImageCache cache;
        const QImage image = QCoro::waitFor(cache.image(url(path)));
        QCOMPARE(!image.isNull(), decodes);
        // A loose red threshold allows for lossy JPEG and WEBP.
        if (decodes) QCOMPARE(image.pixelColor(0, 0).red() > 200, true);
        QCOMPARE(QFile::exists(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)))),
                 decodes);

        // The disk tier applies the same rule.
        const QUrl onDisk = url(path + QStringLiteral("-disk"));
        writeFile(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(onDisk)), body);
        // The server answers 404 here, so only the disk file could give an image, and a rejected
        // format on disk gives none.
        m_server.setReply(path + QStringLiteral("-disk"), fakezorq::Reply::raw(404, {}));
        QCOMPARE(!QCoro::waitFor(cache.image(onDisk)).isNull(), decodes);
    }

    // A large picture is decoded at the drawn size and cut to the centred
    // square a view shows: kilobytes in memory, whatever its dimensions.
    void largeImagesDecodeAtTheDrawnSize_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("PNG");
        QTest::newRow("jpeg") << QByteArray("JPEG");
        QTest::newRow("webp") << QByteArray("WEBP");
    }
    void largeImagesDecodeAtTheDrawnSize() {
        QFETCH(QByteArray, format);
        const QString path = QStringLiteral("/avatar/large.") + QString::fromLatin1(format);
        m_server.setReply(
            path, fakezorq::Reply::raw(200, encoded(threeBands({4500, 1500}), format.constData()),
                                       "image/png"));
        AvatarImageCache cache;
        // Asked for 40, the cache decodes to 64 (the test expects decodeSide to round up like
        // this). The centred square of 1500 by 1500 is exactly the green band, and 64 by 64 pixels
        // at 4 bytes cost 16384, the bound itself.
        const QImage small = QCoro::waitFor(cache.image(url(path), 40));
        QCOMPARE(small.size(), QSize(64, 64));
        QVERIFY(ImageMemoryCache::costOf(small) <= 16 * 1024);
        // Only the green middle band is inside the square.
        for (const QPoint point : {QPoint(4, 4), QPoint(32, 32), QPoint(59, 59)}) {
            const QColor colour = small.pixelColor(point);
            QVERIFY2(colour.green() > 200 && colour.red() < 60 && colour.blue() < 60,
                     qPrintable(colour.name()));
        }
        // Another size of the same URL is decoded from the file, not fetched.
        const QImage large = QCoro::waitFor(cache.image(url(path), 300));
        // 300 decodes at 512, and each size is a separate memory entry, so 100 finds nothing.
        QCOMPARE(large.size(), QSize(512, 512));
        QCOMPARE(m_server.callCount(path), 1);
        QVERIFY(cache.memoryImage(url(path), 40).has_value());
        QVERIFY(cache.memoryImage(url(path), 300).has_value());
        QVERIFY(!cache.memoryImage(url(path), 100).has_value());
    }

    // A small picture is never enlarged.
    void smallImagesKeepTheirSize() {
        const QString path = QStringLiteral("/avatar/small.png");
        m_server.setReply(path, fakezorq::Reply::raw(200, pngOf(Qt::red, {20, 10}), "image/png"));
        AvatarImageCache cache;
        // A 20 by 10 picture gives its 10 by 10 centred square and is not scaled up to the asked
        // size.
        QCOMPARE(QCoro::waitFor(cache.image(url(path), 200)).size(), QSize(10, 10));
        QCOMPARE(AvatarImageCache::decodeSide(1), 32);
        QCOMPARE(AvatarImageCache::decodeSide(64), 64);
        QCOMPARE(AvatarImageCache::decodeSide(65), 128);
        QCOMPARE(AvatarImageCache::decodeSide(5000), 512);
    }

    void sharedLimitsAreThoseOfTheAvatars() {
        QCOMPARE(AvatarImageCache::kMemoryCountLimit, 400);
        // 400 entries and 48 MiB is the budget of the shared memory tier.
        QCOMPARE(AvatarImageCache::kMemoryCostLimit, qint64(48) * 1024 * 1024);
        // A download is bounded as every other picture is.
        AvatarImageCache cache;
        QCOMPARE(cache.readLimit().maxBytes, qint64(32) * 1024 * 1024);
        QCOMPARE(cache.readLimit().deadline, std::chrono::milliseconds(std::chrono::minutes(2)));
    }

    // A body that never ends, or that comes a byte at a time, ends at the
    // download's bound with no image and nothing on disk.
    void aHostileBodyEndsAtTheBound_data() {
        QTest::addColumn<bool>("endless");
        QTest::newRow("endless") << true;
        QTest::newRow("trickling") << false;
    }
    void aHostileBodyEndsAtTheBound() {
        QFETCH(bool, endless);
        const QString path = QStringLiteral("/avatar/hostile-%1.png").arg(endless);
        m_server.setReply(path, fakezorq::Reply::raw(200, m_red, "image/png"));
        if (endless)
            m_server.endlessNth(path, 1);
        else
            m_server.trickleNth(path, 1, 50);
        AvatarImageCache cache;
        // The endless body stops at the 1 MiB byte bound; the trickling body is far smaller than
        // that and ends at its 400 ms deadline.
        cache.setReadLimit(endless ? ReadLimit{1024 * 1024, std::chrono::minutes(1)}
                                   : ReadLimit{1024 * 1024, std::chrono::milliseconds(400)});
        QList<QImage> images;
        collect(cache, url(path), images);
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, 15000);
        QVERIFY(images.first().isNull());
        QVERIFY(!QFile::exists(AvatarImageCache::diskPath(AvatarImageCache::cacheKey(url(path)))));
        // The next ask downloads again and gets the picture.
        QVERIFY(!QCoro::waitFor(cache.image(url(path))).isNull());
    }
};

QTEST_GUILESS_MAIN(TestAvatarImageCache)
#include "test_avatar_image_cache.moc"
