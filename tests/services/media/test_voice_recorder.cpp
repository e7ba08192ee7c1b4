/*
 * Tests VoiceRecorder against FakeMicrophone. The test sets that device's shared MicState (time,
 * content, permission, records, makeError) and reads back from it (stopped, accessRequests). start
 * writes a file into AppCache::voiceDir and throws MediaError on failure. finish is a coroutine
 * run through runTask, and cancel discards the recording. The tests fix several rules: the length
 * and byte thresholds for getting a clip, the 60-second limit that keeps a clip for the next
 * finish, error codes for each way starting can fail, and when the recording file is removed.
 */
#include "platform/linux/qt_audio_capture_device.h"
#include "platform/media_error.h"
#include "services/media/voice_recorder.h"
#include "storage/app_cache.h"
#include "support/fake_microphone.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

using test::FakeMicrophone;
using test::MicState;

// Lists files only, so the count is of recordings.
QStringList voiceFiles() {
    return QDir(AppCache::voiceDir()).entryList(QDir::Files);
}

} // namespace

class TestVoiceRecorder : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    // Shared with FakeMicrophone, so the test can change time or permission after the recorder
    // exists.
    std::shared_ptr<MicState> m_mic;
    std::unique_ptr<FakeMicrophone> m_microphone;
    std::unique_ptr<VoiceRecorder> m_recorder;

    // runTask's value wraps an optional VoiceClip. value_or flattens it, so a failed task and "no
    // clip" both give nullopt.
    std::optional<VoiceClip> finish() {
        return test::runTask(m_recorder->finish()).value.value_or(std::nullopt);
    }

    // Turns a thrown MediaError into a value; any other exception still propagates.
    std::optional<MediaError> startError() {
        try {
            m_recorder->start();
        } catch (const MediaError& error) {
            return error;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void init() {
        // Each test starts with an empty voice folder, so file counts are exact.
        QDir(AppCache::voiceDir()).removeRecursively();
        // The old recorder goes before the microphone it was built from is replaced.
        m_recorder.reset();
        m_mic = std::make_shared<MicState>();
        m_microphone = std::make_unique<FakeMicrophone>(m_mic);
        m_recorder = std::make_unique<VoiceRecorder>(*m_microphone);
    }

    void recordsIntoANamedFileInTheVoiceFolder() {
        QVERIFY(!startError());
        QVERIFY(m_recorder->isRecording());
        QCOMPARE(m_recorder->elapsed(), 0.0);
        const QStringList files = voiceFiles();
        QCOMPARE(files.size(), 1);
        // One file, named with a prefix and five upper-case hex groups of 8-4-4-4-12, ending .m4a.
        QVERIFY(QRegularExpression(QStringLiteral("^kivo-voice-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                  "[0-9A-F]{4}-[0-9A-F]{12}\\.m4a$"))
                    .match(files.first())
                    .hasMatch());
        m_mic->time = 0.8;
        // Read later with QTRY, since elapsed follows the device's time rather than changing at
        // once.
        QTRY_COMPARE(m_recorder->elapsed(), 0.8);
    }

    // 0.5 s gives no clip while 0.6 s gives 1, and 1.2 s gives 2, so part seconds count up.
    // Content of 100 bytes or fewer gives no clip, while 101 bytes gives one.
    void theLengthDecidesTheClip_data() {
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("seconds"); // 0: no clip
        QTest::newRow("0.5 s") << 0.5 << 400 << 0;
        QTest::newRow("0.6 s") << 0.6 << 400 << 1;
        QTest::newRow("1.2 s") << 1.2 << 400 << 2;
        QTest::newRow("3 s") << 3.0 << 400 << 3;
        QTest::newRow("100 bytes") << 2.0 << 100 << 0;
        QTest::newRow("101 bytes") << 2.0 << 101 << 2;
        QTest::newRow("empty") << 2.0 << 0 << 0;
    }

    // Whatever the outcome, the device is stopped once, elapsed returns to 0 and the file is gone.
    // A clip keeps the name the file had at start.
    void theLengthDecidesTheClip() {
        QFETCH(double, time);
        QFETCH(int, bytes);
        QFETCH(int, seconds);
        m_mic->content = QByteArray(bytes, 'v');
        QVERIFY(!startError());
        const QString name = voiceFiles().value(0);
        m_mic->time = time;
        const auto clip = finish();
        QCOMPARE(clip.has_value(), seconds > 0);
        if (clip) {
            QCOMPARE(clip->seconds, seconds);
            QCOMPARE(clip->data, m_mic->content);
            QCOMPARE(clip->fileName, name);
        }
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_recorder->elapsed(), 0.0);
        QCOMPARE(voiceFiles(), QStringList());
        QCOMPARE(m_mic->stopped, 1);
    }

    // Passing 60 s stops recording on its own and signals once. The kept clip reports 60 s even at
    // 60.04, not the 61 that counting part seconds up would give, and a second finish gets
    // nothing.
    void theSixtySecondLimitKeepsTheClipForTheRelease() {
        QVERIFY(!startError());
        QSignalSpy limit(m_recorder.get(), &VoiceRecorder::limitReached);
        m_mic->time = 60.04;
        QTRY_VERIFY(!m_recorder->isRecording());
        QCOMPARE(limit.size(), 1);
        QCOMPARE(m_recorder->elapsed(), 0.0);
        QCOMPARE(m_mic->stopped, 1);
        QTRY_COMPARE(voiceFiles(), QStringList());

        // What the pane reads before finishing does not matter: it gets the
        // clip, of 60 seconds.
        const auto clip = finish();
        QVERIFY(clip);
        QCOMPARE(clip->seconds, 60);
        QCOMPARE(clip->data, m_mic->content);
        QVERIFY(!finish());
    }

    // cancel also discards a clip kept by the limit.
    void cancelThrowsTheLimitClipAway() {
        QVERIFY(!startError());
        m_mic->time = 61;
        QTRY_VERIFY(!m_recorder->isRecording());
        m_recorder->cancel();
        QVERIFY(!finish());
    }

    // Cancelling mid-recording removes the file. A later finish gets nothing.
    void cancelLeavesNoFile() {
        QVERIFY(!startError());
        m_mic->time = 5;
        QTRY_COMPARE(m_recorder->elapsed(), 5.0);
        m_recorder->cancel();
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_recorder->elapsed(), 0.0);
        QCOMPARE(voiceFiles(), QStringList());
        QVERIFY(!finish());
        m_recorder->cancel(); // harmless when idle
    }

    // An undetermined permission leads to exactly one access request, then recording.
    void undeterminedAccessIsAskedForAndRecordingStarts() {
        m_mic->permission = AudioCaptureDevice::Permission::notDetermined;
        QVERIFY(!startError());
        QCOMPARE(m_mic->accessRequests, 1);
        QVERIFY(m_recorder->isRecording());
    }

    // Denied access must throw code -2 in domain "voice" before any file is written.
    void deniedAccessThrowsAndCreatesNoFile() {
        m_mic->permission = AudioCaptureDevice::Permission::denied;
        const auto error = startError();
        QVERIFY(error);
        QCOMPARE(error->domain(), QStringLiteral("voice"));
        QCOMPARE(error->code(), -2);
        QCOMPARE(error->localizedDescription(),
                 QStringLiteral("未获得麦克风权限，请在系统设置中开启"));
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(voiceFiles(), QStringList());
    }

    // Failing to start throws code -1 but leaves the file already written. cancel is what removes
    // it.
    void aRecorderThatWillNotStartThrowsAndItsFileGoesNextTime() {
        m_mic->records = false;
        const auto error = startError();
        QVERIFY(error);
        QCOMPARE(error->code(), -1);
        QCOMPARE(error->localizedDescription(), QStringLiteral("无法开始录音"));
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(voiceFiles().size(), 1); // written before it failed
        m_recorder->cancel();
        QCOMPARE(voiceFiles(), QStringList());
    }

    // The device's own MediaError reaches the caller with its code and text unchanged.
    void theDevicesOwnErrorIsPassedOn() {
        m_mic->makeError = MediaError(QStringLiteral("voice"), -3, QStringLiteral("没有编码器"));
        const auto error = startError();
        QVERIFY(error);
        QCOMPARE(error->code(), -3);
        QCOMPARE(error->localizedDescription(), QStringLiteral("没有编码器"));
    }

    // Starting again replaces the earlier file with one under a new name.
    void aNewStartDiscardsTheEarlierRecording() {
        QVERIFY(!startError());
        const QString first = voiceFiles().value(0);
        QVERIFY(!startError());
        QCOMPARE(voiceFiles().size(), 1);
        QVERIFY(voiceFiles().first() != first);
    }

    void finishingWhileIdleGivesNothing() {
        QVERIFY(!finish());
        QVERIFY(!m_recorder->isRecording());
    }

    // This machine has no microphone; the desktop recorder must fail with
    // one of its errors rather than record nothing.
    void theDesktopRecorderFailsCleanlyWithoutAMicrophone() {
        QtAudioCaptureDevice microphone;
        VoiceRecorder recorder(microphone);
        try {
            recorder.start();
        } catch (const MediaError& error) {
            QCOMPARE(error.domain(), QStringLiteral("voice"));
            QVERIFY(error.code() == -1 || error.code() == -3);
            QCOMPARE(error.code() == -3, !QtAudioCaptureDevice::canEncodeVoiceClips());
            QVERIFY(!recorder.isRecording());
            recorder.cancel();
            QCOMPARE(voiceFiles(), QStringList());
            return;
        }
        QSKIP("this machine has a microphone");
    }
};

QTEST_MAIN(TestVoiceRecorder)
#include "test_voice_recorder.moc"
