#pragma once

#include "platform/audio_capture.h"
#include "platform/audio_clip_player.h"
#include "platform/speech_recognizer.h"

namespace kivo {

// The desktop's back-ends behind a conversation's voice services: the
// microphone for voice messages, the recogniser for speech input and the
// player of each clip. The app chooses them and keeps them for the whole run.
struct VoiceBackends {
    AudioCaptureDevice& microphone;
    SpeechRecognizer& speech;
    AudioClipPlayerFactory clipPlayers;
};

} // namespace kivo
