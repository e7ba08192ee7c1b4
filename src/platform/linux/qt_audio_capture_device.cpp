/*
 * Records mono voice clips to AAC-in-MPEG-4 files through Qt Multimedia. The device checks that
 * the framework can encode that format before it hands out a recorder. Each recorder wires its own
 * capture session, audio input and media recorder together when it is built, then records to the
 * path it was given. stop waits for the recorder's state to change, up to a timeout, so a caller
 * does not read a file the framework is still finishing.
 */
#include "platform/linux/qt_audio_capture_device.h"

#include "platform/linux/media_backend.h"
#include "platform/media_error.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoroSignal>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QUrl>

#include <chrono>

namespace kivo {

namespace {

// The sample rate the recorder is asked to use for the single voice channel.
constexpr int kSampleRate = 16'000;
constexpr std::chrono::milliseconds kStopTimeout{5'000};

QMediaFormat voiceFormat() {
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    return format;
}

class QtAudioClipRecorder : public AudioClipRecorder {
public:
    explicit QtAudioClipRecorder(const QString& path) {
        m_session.setAudioInput(&m_input);
        m_session.setRecorder(&m_recorder);
        m_recorder.setMediaFormat(voiceFormat());
        m_recorder.setAudioSampleRate(kSampleRate);
        m_recorder.setAudioChannelCount(1);
        m_recorder.setQuality(QMediaRecorder::HighQuality);
        m_recorder.setOutputLocation(QUrl::fromLocalFile(path));
    }

    // A missing default microphone or a recorder that reports itself unavailable both fail here;
    // this is how a desktop without an input device shows up to callers.
    bool prepareToRecord() override {
        return !QMediaDevices::defaultAudioInput().isNull() && m_recorder.isAvailable();
    }

    bool record() override {
        m_recorder.record();
        // The error is read straight after record is called, so only failures the recorder reports
        // at once are caught here; later ones are not.
        return m_recorder.error() == QMediaRecorder::NoError;
    }

    // The recorder reports duration in milliseconds; for example, 2500 ms becomes 2.5 seconds.
    double currentTime() const override { return double(m_recorder.duration()) / 1000.0; }

    // The file is finished by the framework after stop returns: wait for
    // the recorder to settle before anyone reads it.
    QCoro::Task<> stop() override {
        // A recorder that was never started or has already stopped has nothing to wait for.
        if (m_recorder.recorderState() == QMediaRecorder::StoppedState) co_return;
        m_recorder.stop();
        // stop may settle at once; waiting for a state-change signal that has already fired would
        // then sit out the whole timeout.
        if (m_recorder.recorderState() == QMediaRecorder::StoppedState) co_return;
        // Resumes on the next state change or after kStopTimeout (5 s), whichever comes first;
        // after a timeout stop still returns normally.
        auto settled = qCoro(&m_recorder, &QMediaRecorder::recorderStateChanged, kStopTimeout);
        co_await std::move(settled);
    }

private:
    QMediaCaptureSession m_session;
    QAudioInput m_input;
    QMediaRecorder m_recorder;
};

} // namespace

QtAudioCaptureDevice::QtAudioCaptureDevice() {
    MediaBackend::prepare();
}

bool QtAudioCaptureDevice::canEncodeVoiceClips() {
    MediaBackend::prepare();
    return voiceFormat().isSupported(QMediaFormat::Encode);
}

std::unique_ptr<AudioClipRecorder> QtAudioCaptureDevice::makeRecorder(const QString& path) {
    // Checked on every call, so a missing encoder surfaces as a MediaError before any session or
    // recorder is built.
    if (!canEncodeVoiceClips())
        throw MediaError(QStringLiteral("voice"), -3,
                         QStringLiteral("无法开始录音：系统缺少 AAC 音频编码支持"));
    return std::make_unique<QtAudioClipRecorder>(path);
}

} // namespace kivo
