/*
 * Tests ScreenshotHelper against FakeCapture, a backend that records the path it was asked to
 * fill, optionally writes bytes or makes a folder there, and returns a scripted outcome. The tests
 * check several things. captureInteractive returns the file's bytes and deletes the file, which
 * must sit in the app's temporary folder under a set name pattern. Backend outcomes turn into
 * ShotError kinds and messages, and a path that cannot be read ends as a failure and is left on
 * disk. makeTempFile gives a different name on each call. init resets the fake between tests so no
 * scripted state carries over.
 */
#include "platform/screen_capture_backend.h"
#include "services/media/screenshot_helper.h"
#include "storage/app_cache.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace kivo;

namespace {

// Stands in for the desktop's capture: ends as told and writes what it is
// given to the path it was asked for.
class FakeCapture : public ScreenCaptureBackend {
public:
    // Returned as-is from capture; init resets it to its default.
    CaptureOutcome outcome;
    // The optional tells "no file" apart from "an empty file", which the error table needs.
    std::optional<QByteArray> write; // file contents; none writes no file
    // The path then exists but cannot be read as a file.
    bool makeDirectory = false;      // a folder at the path: unreadable
    QString lastPath;

    QCoro::Task<CaptureOutcome> capture(QString pngPath) override {
        // Recorded first, so tests can check where the file was even after the helper has deleted
        // it.
        lastPath = pngPath;
        // mkpath creates the last path part too, so a folder ends up where the .png was expected.
        if (makeDirectory) QDir().mkpath(pngPath);
        if (write) {
            QFile file(pngPath);
            file.open(QIODevice::WriteOnly);
            file.write(*write);
        }
        // The outcome is returned only after the file work, so the helper finds the file ready
        // when it resumes.
        co_return outcome;
    }
};

} // namespace

class TestScreenshotHelper : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;
    FakeCapture m_capture;
    // Built from m_capture, which is declared above it and so constructed first.
    ScreenshotHelper m_helper{m_capture};

private slots:
    // Assigns a fresh fake to the same object m_helper was built from. This clears the outcome,
    // bytes, folder flag and last path before each test.
    void init() { m_capture = {}; }

    // The default outcome from init, with bytes written, must give those exact bytes back and
    // remove the file.
    void capturedImageIsReturnedAndItsFileRemoved() {
        m_capture.write = QByteArray("\x89PNG fake image bytes");
        const auto outcome = test::runTask(m_helper.captureInteractive());
        QCOMPARE(outcome.value, std::optional(QByteArray("\x89PNG fake image bytes")));
        QVERIFY(!QFile::exists(m_capture.lastPath));
        // In the private temporary folder, named as the media cache names
        // temporary files.
        QCOMPARE(QFileInfo(m_capture.lastPath).absolutePath(),
                 QFileInfo(AppCache::tempDir()).absoluteFilePath());
        // A fixed prefix, a run of decimal digits, a dash, eight upper-case hex digits, then .png.
        QVERIFY(QRegularExpression(QStringLiteral("^kivo-shot-\\d+-[0-9A-F]{8}\\.png$"))
                    .match(QFileInfo(m_capture.lastPath).fileName())
                    .hasMatch());
    }

    // Each row gives the backend's kind and error text, whether an empty file is written, and the
    // ShotError kind and description expected. Finishing without a file, or with an empty one,
    // counts as a cancellation rather than a failure. The unavailable case passes the backend's
    // own text through.
    void outcomesMapToErrors_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("writeEmpty");
        QTest::addColumn<int>("shotKind");
        QTest::addColumn<QString>("description");
        const int cancelled = int(ShotError::Kind::cancelled);
        const int failed = int(ShotError::Kind::failed);
        QTest::newRow("user cancelled")
            << int(CaptureOutcome::Kind::cancelled) << "" << false << cancelled << "已取消截图";
        QTest::newRow("finished without a file")
            << int(CaptureOutcome::Kind::finished) << "" << false << cancelled << "已取消截图";
        QTest::newRow("finished with an empty file")
            << int(CaptureOutcome::Kind::finished) << "" << true << cancelled << "已取消截图";
        QTest::newRow("refused") << int(CaptureOutcome::Kind::refused) << "" << false << failed
                                 << "截图失败，请在桌面的系统设置中允许 Kivo 截取屏幕";
        QTest::newRow("unavailable")
            << int(CaptureOutcome::Kind::unavailable) << "没有可用的截图工具" << false << failed
            << "没有可用的截图工具";
    }
    void outcomesMapToErrors() {
        QFETCH(int, kind);
        QFETCH(QString, error);
        QFETCH(bool, writeEmpty);
        QFETCH(int, shotKind);
        QFETCH(QString, description);
        // The outcome is built from the row's kind and error text.
        m_capture.outcome = {CaptureOutcome::Kind(kind), error};
        if (writeEmpty) m_capture.write = QByteArray();
        const auto outcome = test::runTask(m_helper.captureInteractive());
        QVERIFY(!outcome.value);
        const auto shot = outcome.errorAs<ShotError>();
        QVERIFY(shot);
        QCOMPARE(int(shot->kind()), shotKind);
        QCOMPARE(shot->description(), description);
        // what() must carry the same text, encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(shot->what()), description);
        // An empty capture is cleaned up too.
        QVERIFY(!QFile::exists(m_capture.lastPath));
    }

    // A folder at the path makes reading fail. The error must be of kind failed with some
    // description, and the path must be left alone, so the test removes it itself.
    void unreadableFileFailsAndStays() {
        m_capture.makeDirectory = true;
        const auto outcome = test::runTask(m_helper.captureInteractive());
        const auto shot = outcome.errorAs<ShotError>();
        QVERIFY(shot);
        QCOMPARE(shot->kind(), ShotError::Kind::failed);
        QVERIFY(!shot->description().isEmpty());
        QVERIFY(QFileInfo::exists(m_capture.lastPath));
        QDir(m_capture.lastPath).removeRecursively();
    }

    void twoCapturesGetTheirOwnFiles() {
        // Two calls in a row must differ, so quick successive captures never share a file.
        QVERIFY(ScreenshotHelper::makeTempFile() != ScreenshotHelper::makeTempFile());
    }
};

QTEST_GUILESS_MAIN(TestScreenshotHelper)
#include "test_screenshot_helper.moc"
