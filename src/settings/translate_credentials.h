#pragma once

#include <QString>

namespace kivo {

// The address and client credentials of the outside translation service.
// They are settings rather than constants so that a deployment can bring its
// own; without a stored value the built-in ones apply. The credentials are
// secrets: they travel only to the translation service and are never logged.
namespace TranslateCredentials {

inline constexpr const char* kEndpointKey = "kivo.translate.endpoint";
inline constexpr const char* kClientIdKey = "kivo.translate.clientId";
inline constexpr const char* kClientSecretKey = "kivo.translate.clientSecret";

// The built-in address: the service's token and translation endpoints both
// live on this host.
inline constexpr const char* kBuiltInEndpoint = "https://translate.kivo.chat";

// The built-in pair: 24 and 32 letters and digits.
inline constexpr const char* kBuiltInClientId = "Kv7TrQ2mZx9LpA4sWn6bYc3H";
inline constexpr const char* kBuiltInClientSecret = "f8RkT3qLm9ZxV2bN6pW4sJ7cY1dH5gAe";

// The stored value, or the built-in one when none (or an empty text) is
// stored.
QString endpoint();
QString clientId();
QString clientSecret();

} // namespace TranslateCredentials

} // namespace kivo
