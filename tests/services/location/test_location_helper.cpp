/*
 * Tests the location helper, mostly with a FakeLocationSource that counts requests, records the
 * timeout it was given, and lets the test deliver a fix or a failure on demand. The helper's clock
 * is read from m_now, so fetchCoordinate deadlines pass only when a test moves that value. The
 * tests follow one request through to a fix, a failure text or a retry. They check that coroutine
 * waits end at a deadline, on a failure that only settings can help, or when the helper is
 * destroyed. The last tests use the real Qt Positioning NMEA replay source on a written file, a
 * replaceable settings launcher and the generated map placeholder picture.
 */
#include "services/location/location_helper.h"
#include "services/location/qt_location_source.h"
#include "support/fake_location_source.h"
#include "support/task_runner.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;
using namespace std::chrono_literals;

using test::FakeLocationSource;

class TestLocationHelper : public QObject {
    Q_OBJECT

    qint64 m_now = 0;

    // The clock returns m_now, so deadlines move only when a test sets it. The attempt timeout, 10
    // s by default, reaches the source as 10000 ms, as aRequestAsksOnceAndAFixEndsIt checks.
    LocationHelper::Options manualClock(std::chrono::milliseconds attempt = 10s) {
        LocationHelper::Options options;
        options.clock = [this] { return m_now; };
        options.attemptTimeout = attempt;
        options.pollInterval = 5ms;
        return options;
    }

    struct Built {
        std::unique_ptr<LocationHelper> helper;
        FakeLocationSource* source = nullptr;
    };
    // Returns the helper, which owns the source, together with a raw pointer for driving that
    // source. The pointer is only good while the helper lives, since the source is destroyed with
    // it.
    Built build(std::chrono::milliseconds attempt = 10s) {
        auto source = std::make_unique<FakeLocationSource>();
        FakeLocationSource* raw = source.get();
        return {std::make_unique<LocationHelper>(std::move(source), manualClock(attempt)), raw};
    }

    // An NMEA replay of a short walk, written into `dir`.
    static QString writeNmeaReplay(const QTemporaryDir& dir) {
        // Three fixes two seconds apart (RMC and GGA each), checksums valid.
        const QByteArray lines =
            "$GPRMC,080000.00,A,3113.8240,N,12128.4220,E,0.5,90.0,011224,,,A*6C\r\n"
            "$GPGGA,080000.00,3113.8240,N,12128.4220,E,1,08,0.9,12.0,M,7.0,M,,*63\r\n"
            "$GPRMC,080002.00,A,3113.8241,N,12128.4221,E,0.5,90.0,011224,,,A*6E\r\n"
            "$GPGGA,080002.00,3113.8241,N,12128.4221,E,1,08,0.9,12.0,M,7.0,M,,*61\r\n"
            "$GPRMC,080004.00,A,3113.8242,N,12128.4221,E,0.5,90.0,011224,,,A*6B\r\n"
            "$GPGGA,080004.00,3113.8242,N,12128.4221,E,1,08,0.9,12.0,M,7.0,M,,*64\r\n";
        // An empty path signals a write failure, and the test checks for it before using the file.
        const QString path = dir.filePath(QStringLiteral("walk.nmea"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(lines);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        // Qt Positioning hides its plugins not marked testable (the NMEA one
        // among them) while this variable is set; the replay reads only the
        // test's own file.
        qunsetenv("QT_QTESTLIB_RUNNING");
    }
    // Every test starts the manual clock at zero, so deadlines are counted from 0 ms.
    void init() { m_now = 0; }

    void startsIdleWithTheFallbackAddress() {
        auto [helper, source] = build();
        QVERIFY(!helper->coordinate());
        // Before any request there is no coordinate, only the fallback address text, and no
        // request has reached the source.
        QCOMPARE(helper->address(), QStringLiteral("当前位置"));
        QVERIFY(helper->error().isEmpty());
        QVERIFY(!helper->isLocating());
        QVERIFY(!helper->needsSettings());
        QCOMPARE(source->requests, 0);
    }

    void aRequestAsksOnceAndAFixEndsIt() {
        auto [helper, source] = build();
        helper->request();
        QCOMPARE(source->requests, 1);
        QCOMPARE(source->lastTimeoutMs, 10000);
        QVERIFY(helper->isLocating());
        QSignalSpy changed(helper.get(), &LocationHelper::coordinateChanged);
        source->fix(31.2304, 121.4737);
        // A fix emits coordinateChanged exactly once and ends locating, while the address keeps
        // its fallback text.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(*helper->coordinate(), QPointF(31.2304, 121.4737));
        QVERIFY(!helper->isLocating());
        QCOMPARE(helper->address(), QStringLiteral("当前位置"));
        // A new request clears the fix again.
        helper->request();
        QVERIFY(!helper->coordinate());
        QCOMPARE(source->requests, 2);
    }

    void failuresBecomeTheirTexts_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("needsSettings");
        QTest::addColumn<bool>("locating");
        // Each row maps a failure kind to its error text, whether settings are needed, and whether
        // the helper keeps locating. A timeout gives no text and keeps locating, because it leads
        // to another attempt. Any other kind puts the source's message after a prefix.
        QTest::newRow("access refused") << int(LocationSource::Failure::accessDenied)
                                        << LocationHelper::deniedText() << true << false;
        QTest::newRow("source closed") << int(LocationSource::Failure::closed)
                                       << LocationHelper::servicesOffText() << true << false;
        QTest::newRow("time ran out")
            << int(LocationSource::Failure::timeout) << QString() << false << true;
        QTest::newRow("anything else") << int(LocationSource::Failure::other)
                                       << QStringLiteral("定位失败：坏了") << false << false;
    }
    void failuresBecomeTheirTexts() {
        QFETCH(int, failure);
        QFETCH(QString, error);
        QFETCH(bool, needsSettings);
        QFETCH(bool, locating);
        auto [helper, source] = build();
        helper->request();
        source->fail(LocationSource::Failure(failure), QStringLiteral("坏了"));
        QCOMPARE(helper->error(), error);
        QCOMPARE(helper->needsSettings(), needsSettings);
        QCOMPARE(helper->isLocating(), locating);
        // Whatever the failure, the error text contains neither of these two substrings.
        QVERIFY(!helper->error().contains(QStringLiteral("kCLError")));
        QVERIFY(!helper->error().contains(QStringLiteral("系统设置")));
    }

    void noSourceMeansServicesOff() {
        // A null source behaves like an unavailable one: services-off text, needsSettings true,
        // not locating.
        LocationHelper none(nullptr, manualClock());
        none.request();
        QCOMPARE(none.error(), LocationHelper::servicesOffText());
        QVERIFY(none.needsSettings());
        QVERIFY(!none.isLocating());
        QCOMPARE(none.error(),
                 QStringLiteral("系统定位服务已关闭。请在「设置 › 隐私 › 定位服务」中开启，"
                                "或改用手动填写坐标。"));

        auto [helper, source] = build();
        source->available = false;
        helper->request();
        // An unavailable source is never asked at all.
        QCOMPARE(source->requests, 0);
        QCOMPARE(helper->error(), LocationHelper::servicesOffText());
    }

    void anUnknownPositionAsksAgainOnlyAfterItsAttempt() {
        auto [helper, source] = build(300ms);
        // A source that gives up at once, every time.
        source->onRequest = [source = source] {
            // The failure is queued, so it arrives after request() returns and the first attempt
            // is fully under way.
            QMetaObject::invokeMethod(
                source, [source] { source->fail(LocationSource::Failure::timeout); },
                Qt::QueuedConnection);
        };
        helper->request();
        QTRY_VERIFY(helper->retryPending());
        QCOMPARE(source->requests, 1);
        QVERIFY(helper->isLocating());
        QVERIFY(helper->error().isEmpty());
        // The next attempt starts once the first one's time is up, not before.
        QTRY_COMPARE_WITH_TIMEOUT(source->requests, 2, 5000);
        // Reaching 2 and no more shows the retries do not come in a burst.
        QVERIFY(source->requests <= 2);
        // A fix ends the retries.
        source->onRequest = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(source->requests, 3, 5000);
        source->fix(1, 2);
        QVERIFY(!helper->retryPending());
    }

    void aGoneHelperAsksNothingMore() {
        auto source = std::make_unique<FakeLocationSource>();
        FakeLocationSource* raw = source.get();
        auto helper = std::make_unique<LocationHelper>(std::move(source), manualClock(50ms));
        helper->request();
        raw->fail(LocationSource::Failure::timeout);
        // The fake's failure is delivered synchronously, so a retry is already pending here.
        QVERIFY(helper->retryPending());
        // QPointer turns null when the source is destroyed, which happens with the helper that
        // owns it.
        QPointer<QObject> sourceAlive(raw);
        helper.reset();
        // The source and the retry went with it.
        QVERIFY(!sourceAlive);
    }

    void fetchCoordinateAnswersWithTheFix() {
        auto [helper, source] = build();
        source->onRequest = [source = source] {
            // Queued, so the fix comes after fetchCoordinate has sent its request and started
            // waiting.
            QMetaObject::invokeMethod(
                source, [source] { source->fix(10.5, -20.25); }, Qt::QueuedConnection);
        };
        const auto outcome = test::runTask(helper->fetchCoordinate(8000ms));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.value->value(), QPointF(10.5, -20.25));
    }

    void fetchCoordinateEndsAtItsDeadline() {
        auto [helper, source] = build();
        bool finished = false;
        // Starting from a non-empty value proves the coroutine really assigned nullopt.
        std::optional<QPointF> result = QPointF(1, 1);
        auto body = [&]() -> QCoro::Task<> {
            result = co_await helper->fetchCoordinate(8000ms);
            finished = true;
        };
        auto running = body();
        QCOMPARE(source->requests, 1);
        // With an 8000 ms deadline from clock 0, the wait must still be open at 7999 for 50 ms of
        // real time, then end at 8000.
        m_now = 7999;
        QVERIFY(!QTest::qWaitFor([&] { return finished; }, 50));
        m_now = 8000;
        QTRY_VERIFY(finished);
        QVERIFY(!result);
    }

    void fetchCoordinateGivesUpWhenOnlySettingsHelp() {
        auto [helper, source] = build();
        source->available = false;
        const auto outcome = test::runTask(helper->fetchCoordinate(8000ms));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.value->has_value());
        // m_now never moved, so the coroutine ended on the unavailable source itself, not because
        // a deadline passed.
        QCOMPARE(m_now, 0); // without waiting for the deadline

        // A plain failure keeps it waiting until the deadline.
        auto [other, otherSource] = build();
        bool finished = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await other->fetchCoordinate(8000ms);
            finished = true;
        };
        auto running = body();
        otherSource->fail(LocationSource::Failure::other, QStringLiteral("x"));
        QVERIFY(!QTest::qWaitFor([&] { return finished; }, 50));
        // 9000 is past the 8000 ms deadline, so the waiting coroutine ends.
        m_now = 9000;
        QTRY_VERIFY(finished);
    }

    void fetchCoordinateWithNoTimeAnswersNothingAtOnce() {
        auto [helper, source] = build();
        // This earlier fix must not answer the call: the request clears it, the request is still
        // sent, and the result is empty at once.
        source->fix(5, 5); // an earlier fix is cleared by the request
        const auto outcome = test::runTask(helper->fetchCoordinate(0ms));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.value->has_value());
        QCOMPARE(source->requests, 1);
    }

    void fetchCoordinateReturnsWhenTheHelperIsGone() {
        auto source = std::make_unique<FakeLocationSource>();
        // Allocated with new so it can be deleted while the coroutine still waits. The wait must
        // then end with nothing instead of hanging.
        auto* helper = new LocationHelper(std::move(source), manualClock());
        bool finished = false;
        std::optional<QPointF> result = QPointF(1, 1);
        auto body = [&]() -> QCoro::Task<> {
            result = co_await helper->fetchCoordinate(8000ms);
            finished = true;
        };
        auto running = body();
        delete helper;
        QTRY_VERIFY(finished);
        QVERIFY(!result);
    }

    void theNmeaReplayGivesAFix() {
        QTemporaryDir dir;
        const QString path = writeNmeaReplay(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).isFile());
        auto source = QtLocationSource::nmeaReplay(path);
        QVERIFY(source->isAvailable());
        // Built without options, so the helper runs on its default clock and timeouts rather than
        // the manual ones.
        LocationHelper helper(std::move(source));
        helper.request();
        QTRY_VERIFY_WITH_TIMEOUT(helper.coordinate().has_value(), 10000);
        // x holds the latitude and y the longitude, each within 0.001 of the expected fix.
        QVERIFY(std::abs(helper.coordinate()->x() - 31.2304) < 0.001);
        QVERIFY(std::abs(helper.coordinate()->y() - 121.4737) < 0.001);
        QVERIFY(helper.error().isEmpty());
    }

    // A missing file makes the source unavailable, which the helper reports as services off.
    void aMissingReplayFileIsNoSource() {
        auto source = QtLocationSource::nmeaReplay(QStringLiteral("/nonexistent/walk.nmea"));
        QVERIFY(!source->isAvailable());
        LocationHelper helper(std::move(source));
        helper.request();
        QCOMPARE(helper.error(), LocationHelper::servicesOffText());
    }

    void theSettingsButtonStartsOneKnownProgram() {
        QStringList started;
        // A stub launcher records the program and its arguments instead of starting anything.
        // openLocationSettings returns whatever the launcher returns.
        LocationHelper::setSettingsLauncher([&](const QString& program, const QStringList& args) {
            started << program + u' ' + args.join(u' ');
            return true;
        });
        QVERIFY(LocationHelper::openLocationSettings());
        QCOMPARE(started, QStringList{QStringLiteral("gnome-control-center location")});
        LocationHelper::setSettingsLauncher(
            [](const QString&, const QStringList&) { return false; });
        QVERIFY(!LocationHelper::openLocationSettings());
        // Clears the stub so later tests do not use it.
        LocationHelper::setSettingsLauncher(nullptr);
    }

    void theMapPlaceholderIsAPalePicture() {
        const QByteArray png = LocationHelper::mapPlaceholderPNG();
        QVERIFY(png.startsWith("\x89PNG"));
        QImage image;
        QVERIFY(image.loadFromData(png, "PNG"));
        QCOMPARE(image.size(), QSize(240, 120));
        const QColor corner = image.pixelColor(2, 2);
        // The corner must be about 18% opaque and greener than red. The middle band must hold at
        // least one pixel over 30% opacity.
        QVERIFY(qAbs(corner.alphaF() - 0.18) < 0.02);
        QVERIFY(corner.green() > corner.red());
        // Something is drawn in the middle band.
        bool inked = false;
        for (int x = 100; x < 140 && !inked; ++x)
            for (int y = 50; y < 70 && !inked; ++y)
                inked = image.pixelColor(x, y).alphaF() > 0.3;
        QVERIFY(inked);
    }
};

QTEST_MAIN(TestLocationHelper)
#include "test_location_helper.moc"
