#pragma once

#include "platform/speech_recognizer.h"

namespace kivo {

// The desktop has no speech recogniser to offer: this stand-in grants
// permission and then reports itself unavailable, so that speech input ends
// in its own "unavailable" path.
class UnavailableSpeechRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

    QCoro::Task<bool> requestAuthorization() override;
    bool isAvailable() const override { return false; }
    std::optional<QString> startSession() override { return QStringLiteral("语音识别不可用"); }
    void stopSession() override {}
};

} // namespace kivo
