#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace kivo {

// One recording into one file.
class AudioClipRecorder {
public:
    virtual ~AudioClipRecorder() = default;
    virtual bool prepareToRecord() = 0;
    virtual bool record() = 0;
    // Seconds recorded so far.
    virtual double currentTime() const = 0;
    // Completes once the file is whole on disk (or the recorder gave up).
    virtual QCoro::Task<> stop() = 0;
};

// The microphone: its permission, and recorders that write compressed
// voice clips (AAC in MPEG-4, 16 kHz, one channel).
class AudioCaptureDevice {
public:
    enum class Permission { authorized, denied, notDetermined };

    virtual ~AudioCaptureDevice() = default;
    virtual Permission microphonePermission() = 0;
    // Asks the user; the answer comes later, if at all.
    virtual void requestMicrophoneAccess() = 0;
    // Throws MediaError when this machine cannot record such a clip.
    virtual std::unique_ptr<AudioClipRecorder> makeRecorder(const QString& path) = 0;
};

} // namespace kivo
