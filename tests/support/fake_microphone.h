/*
 * A shared MicState ties the microphone to every recorder it makes, so a test steers permission,
 * errors, the recorder's clock and its results through one object and reads back the access
 * requests and stops. makeRecorder either throws the stored MediaError or builds a recorder over
 * the same state and the given path.
 */
#pragma once

#include "platform/audio_capture.h"
#include "platform/media_error.h"

#include <QFile>

#include <memory>
#include <optional>

namespace kivo::test {

// What the stand-in microphone does; a test moves its clock and decides
// what the recorder writes.
struct MicState {
    AudioCaptureDevice::Permission permission = AudioCaptureDevice::Permission::authorized;
    int accessRequests = 0;
    double time = 0;
    // record() writes these 400 bytes by default, so a clip recorded without setting content is
    // not empty.
    QByteArray content = QByteArray(400, 'a');
    bool prepares = true;
    bool records = true;
    std::optional<MediaError> makeError;
    int stopped = 0;
};

class FakeClipRecorder : public AudioClipRecorder {
public:
    FakeClipRecorder(std::shared_ptr<MicState> state, QString path)
        : m_state(std::move(state))
        , m_path(std::move(path)) {}
    bool prepareToRecord() override { return m_state->prepares; }
    bool record() override {
        QFile file(m_path);
        // The file is written whatever `records` says, so a recording told to fail still leaves
        // content at the path.
        if (file.open(QIODevice::WriteOnly)) file.write(m_state->content);
        return m_state->records;
    }
    double currentTime() const override { return m_state->time; }
    QCoro::Task<> stop() override {
        ++m_state->stopped;
        co_return;
    }

private:
    std::shared_ptr<MicState> m_state;
    QString m_path;
};

// The machine's microphone for tests that record.
class FakeMicrophone : public AudioCaptureDevice {
public:
    explicit FakeMicrophone(std::shared_ptr<MicState> state)
        : m_state(std::move(state)) {}
    Permission microphonePermission() override { return m_state->permission; }
    void requestMicrophoneAccess() override { ++m_state->accessRequests; }
    std::unique_ptr<AudioClipRecorder> makeRecorder(const QString& path) override {
        // The same error is thrown on every call until the test clears makeError.
        if (m_state->makeError) throw *m_state->makeError;
        return std::make_unique<FakeClipRecorder>(m_state, path);
    }

private:
    std::shared_ptr<MicState> m_state;
};

} // namespace kivo::test
