#include "services/speech/speech_input_helper.h"

#include <QPointer>

namespace kivo {

namespace {

const QString kNotAuthorized = QStringLiteral("未授权语音识别");
const QString kUnavailable = QStringLiteral("语音识别不可用");

} // namespace

SpeechInputHelper::SpeechInputHelper(SpeechRecognizer& recognizer, QObject* parent)
    : QObject(parent)
    , m_recognizer(recognizer) {
    // Results come from the recogniser's thread; they are handled here, on
    // this object's thread, and not at all once it is gone.
    connect(&m_recognizer, &SpeechRecognizer::recognized, this, &SpeechInputHelper::onRecognized);
    connect(&m_recognizer, &SpeechRecognizer::failed, this, &SpeechInputHelper::onFailed);
}

// The session ends with its owner, without the state changes of a stop.
SpeechInputHelper::~SpeechInputHelper() {
    m_recognizer.stopSession();
}

QCoro::Task<bool> SpeechInputHelper::requestPermission() {
    QCoro::Task<bool> asking = m_recognizer.requestAuthorization();
    co_return co_await std::move(asking);
}

QCoro::Task<> SpeechInputHelper::start(TextCallback onUpdate, TextCallback onFinal) {
    setErrorMessage(std::nullopt);
    const QPointer<SpeechInputHelper> self(this);
    QCoro::Task<bool> asking = requestPermission();
    const bool allowed = co_await std::move(asking);
    if (!self) co_return;
    if (!allowed) {
        setErrorMessage(kNotAuthorized);
        co_return;
    }
    if (!m_recognizer.isAvailable()) {
        setErrorMessage(kUnavailable);
        co_return;
    }
    stop();
    m_onUpdate = std::move(onUpdate);
    m_onFinal = std::move(onFinal);
    if (const auto failure = m_recognizer.startSession()) {
        setErrorMessage(*failure);
        co_return;
    }
    setListening(true);
    setPartialText(QString());
}

void SpeechInputHelper::stop() {
    m_recognizer.stopSession();
    setListening(false);
}

// Handled whether or not a session runs: a result that arrives after stop
// still shows.
void SpeechInputHelper::onRecognized(const QString& text, bool isFinal) {
    const QPointer<SpeechInputHelper> self(this);
    setPartialText(text);
    if (m_onUpdate) m_onUpdate(text);
    if (!self || !isFinal) return;
    if (m_onFinal) m_onFinal(text);
    if (self) stop();
}

void SpeechInputHelper::onFailed(const QString& domain, int code, const QString& text) {
    const bool cancelled = domain == QLatin1StringView(SpeechRecognizer::kAssistantErrorDomain) &&
                           code == SpeechRecognizer::kCancelledErrorCode;
    if (!cancelled) setErrorMessage(text);
    stop();
}

void SpeechInputHelper::setListening(bool listening) {
    if (m_isListening == listening) return;
    m_isListening = listening;
    Q_EMIT isListeningChanged();
}

void SpeechInputHelper::setPartialText(const QString& text) {
    if (m_partialText == text) return;
    m_partialText = text;
    Q_EMIT partialTextChanged();
}

// Emitted even when the text stays the same, so that a repeated failure
// shows again.
void SpeechInputHelper::setErrorMessage(std::optional<QString> message) {
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

} // namespace kivo
