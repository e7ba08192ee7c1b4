/*
 * Authorization always succeeds, so callers go on to startSession, which returns the unavailable
 * message as its error.
 */
#include "platform/linux/unavailable_speech_recognizer.h"

namespace kivo {

QCoro::Task<bool> UnavailableSpeechRecognizer::requestAuthorization() {
    co_return true;
}

} // namespace kivo
