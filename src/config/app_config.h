#pragma once

#include "config/path_suffix.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

// Server addresses and the rules that turn API and resource paths into URLs.
// Values other than appVersion are read afresh on every use.
namespace AppConfig {

inline constexpr const char* kApiTargetKey = "kivo.apiTarget";
inline constexpr const char* kResTargetKey = "kivo.resTarget";
// The product's own server, used when no address is configured.
inline constexpr const char* kDefaultServer = "https://im.kivo.chat";
inline constexpr const char* kZorqSuffix = ".zorq_x";
inline constexpr const char* kAdminSuffix = ".admin_x";
inline constexpr const char* kApiPrefix = "/myzorq";

// The application's version text ("1.0.0" unless the build sets another).
QString appVersion();

// "kivo.apiTarget" (else the built-in server) with every "/" trimmed from
// both ends.
QUrl apiBaseURL();

// base + "/myzorq" + path, with ".zorq_x" appended when asked and the path
// ends in neither ".zorq_x" nor ".admin_x".
QUrl apiURL(const QString& path, PathSuffix suffix);

// An http(s) URL as it stands, or the path joined to "kivo.resTarget" (else
// the built-in server). Nothing for an empty path or one that forms no URL.
std::optional<QUrl> resolveResourceURL(const std::optional<QString>& path);

// The base of resource URLs, trimmed of "/" at both ends.
QString resourceBase();

} // namespace AppConfig

} // namespace kivo
