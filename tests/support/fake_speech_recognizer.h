#pragma once

#include "platform/speech_recognizer.h"

#include <optional>

namespace kivo::test {

// A recogniser the test drives: it answers the permission question as told
// and delivers what the test emits through its signals.
class FakeSpeechRecognizer : public SpeechRecognizer {
public:
    bool authorized = true;
    bool available = true;
    std::optional<QString> startFailure;
    bool running = false;

    QCoro::Task<bool> requestAuthorization() override { co_return authorized; }
    bool isAvailable() const override { return available; }
    std::optional<QString> startSession() override {
        if (startFailure) return startFailure;
        running = true;
        return std::nullopt;
    }
    void stopSession() override { running = false; }
};

} // namespace kivo::test
