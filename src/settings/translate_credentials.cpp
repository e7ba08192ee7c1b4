/*
 * Looks up the translation service's endpoint and client credentials, each under its own
 * user-defaults key, and falls back to the built-in value for that key.
 */
#include "settings/translate_credentials.h"

#include "settings/user_defaults.h"

namespace kivo::TranslateCredentials {

namespace {

QString storedOr(const char* key, const char* builtIn) {
    const QString stored = UserDefaults::stringValue(QString::fromLatin1(key));
    // A stored empty text also falls back, and so does a null, array or object, because
    // stringValue turns those into empty text.
    return stored.isEmpty() ? QString::fromLatin1(builtIn) : stored;
}

} // namespace

QString endpoint() {
    return storedOr(kEndpointKey, kBuiltInEndpoint);
}

QString clientId() {
    return storedOr(kClientIdKey, kBuiltInClientId);
}

QString clientSecret() {
    return storedOr(kClientSecretKey, kBuiltInClientSecret);
}

} // namespace kivo::TranslateCredentials
