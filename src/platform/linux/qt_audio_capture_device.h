#pragma once

#include "platform/audio_capture.h"

namespace kivo {

// The desktop's microphone through Qt Multimedia. The desktop has no
// per-application microphone permission: access counts as granted, and a
// missing input device shows as a recorder that will not prepare.
class QtAudioCaptureDevice : public AudioCaptureDevice {
public:
    QtAudioCaptureDevice();

    Permission microphonePermission() override { return Permission::authorized; }
    void requestMicrophoneAccess() override {}
    // Throws MediaError ("voice", -3) when the media framework cannot encode
    // AAC in MPEG-4 here.
    std::unique_ptr<AudioClipRecorder> makeRecorder(const QString& path) override;

    // Whether the media framework can encode AAC in MPEG-4 here.
    static bool canEncodeVoiceClips();
};

} // namespace kivo
