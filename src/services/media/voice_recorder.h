#pragma once

#include "platform/audio_capture.h"
#include "services/media/voice_clip.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace kivo {

// Records a voice message while the user holds the talk button, into a file
// in the voice folder that lives only as long as the recording. Stops by
// itself at 60 s and keeps that clip for the release that follows. Main
// thread only.
class VoiceRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
public:
    static constexpr double kMaxDuration = 60.0;
    static constexpr double kMinDuration = 0.6;
    static constexpr qint64 kMinBytes = 100; // a clip needs more than this
    static constexpr int kTickMs = 100;

    // device is the desktop's microphone; it outlives the recorder.
    explicit VoiceRecorder(AudioCaptureDevice& device, QObject* parent = nullptr);
    ~VoiceRecorder() override;

    bool isRecording() const { return m_isRecording; }
    // Seconds recorded so far; 0 when idle.
    double elapsed() const { return m_elapsed; }

    // Begins a new recording. Throws MediaError: domain "voice", code -2
    // when the microphone is denied, -1 when the recording will not start,
    // or the device's own error when it cannot make a recorder.
    void start();
    // Ends the recording and gives the clip, or nothing when it is shorter
    // than 0.6 s, holds 100 bytes or fewer or cannot be read. After the
    // 60 s limit it gives the clip kept then, of 60 seconds.
    QCoro::Task<std::optional<VoiceClip>> finish();
    // Ends the recording and throws it away; harmless when idle.
    void cancel();

Q_SIGNALS:
    void isRecordingChanged();
    void elapsedChanged();
    // The 60 s limit stopped the recording; finish gives its clip.
    void limitReached();

private:
    void tick();
    QCoro::Task<std::optional<VoiceClip>> finishRecording();
    void discardFile();
    void setRecording(bool recording);
    void setElapsed(double elapsed);

    AudioCaptureDevice& m_device;
    std::unique_ptr<AudioClipRecorder> m_recorder;
    QTimer m_timer;
    std::optional<QString> m_fileURL;
    std::optional<QFuture<std::optional<VoiceClip>>> m_limitClip;
    bool m_isRecording = false;
    double m_elapsed = 0;
};

} // namespace kivo
