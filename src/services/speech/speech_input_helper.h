#pragma once

#include "platform/speech_recognizer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kivo {

// Turns the user's speech into text for the chat composer: one session at a
// time, the text so far published while the user speaks, and a final text
// handed over once the recogniser is done. Main thread only.
class SpeechInputHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString partialText READ partialText NOTIFY partialTextChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
public:
    using TextCallback = std::function<void(const QString&)>;

    // recognizer is the desktop's recogniser for "zh-CN"; it outlives the
    // helper, which ends its session when it goes.
    explicit SpeechInputHelper(SpeechRecognizer& recognizer, QObject* parent = nullptr);
    ~SpeechInputHelper() override;

    bool isListening() const { return m_isListening; }
    QString partialText() const { return m_partialText; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }

    // Starts a session, ending one that still runs. Never throws: failures
    // go to errorMessage. Returns once listening runs or has failed.
    QCoro::Task<> start(TextCallback onUpdate, TextCallback onFinal);
    // Ends the running session; harmless at any time.
    void stop();
    // True when speech recognition is allowed.
    QCoro::Task<bool> requestPermission();

Q_SIGNALS:
    void isListeningChanged();
    void partialTextChanged();
    void errorMessageChanged();

private:
    void onRecognized(const QString& text, bool isFinal);
    void onFailed(const QString& domain, int code, const QString& text);
    void setListening(bool listening);
    void setPartialText(const QString& text);
    void setErrorMessage(std::optional<QString> message);

    SpeechRecognizer& m_recognizer;
    bool m_isListening = false;
    QString m_partialText;
    std::optional<QString> m_errorMessage;
    TextCallback m_onUpdate;
    TextCallback m_onFinal;
};

} // namespace kivo
