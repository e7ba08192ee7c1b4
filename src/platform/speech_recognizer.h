#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace kivo {

// A speech recogniser fed from the default audio input. One session at a
// time: startSession captures the input and streams it to recognition with
// partial results and punctuation on; results and failures arrive as
// signals, on the recogniser's thread or any other.
class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The domain and code of the recognition error that only means the
    // session was cancelled; it ends listening without an error text.
    static constexpr const char* kAssistantErrorDomain = "kAFAssistantErrorDomain";
    static constexpr int kCancelledErrorCode = 216;

    // True when the user allows speech recognition.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    virtual bool isAvailable() const = 0;

    // Starts capturing and a recognition task. Gives the failure's text when
    // the audio input cannot start.
    virtual std::optional<QString> startSession() = 0;
    // Stops capturing, ends the audio of the request and cancels the task.
    // Harmless when no session runs.
    virtual void stopSession() = 0;

Q_SIGNALS:
    // The whole transcription so far; final once the recogniser is done.
    void recognized(const QString& text, bool isFinal);
    void failed(const QString& domain, int code, const QString& text);
};

} // namespace kivo
