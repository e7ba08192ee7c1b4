#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// The text of an IM frame body for a log line: secrets (tokens, passwords,
// SDP, ICE candidates) masked at any depth and the whole cut to a bounded
// length, so that a log never holds a session token or a peer's network
// addresses, and a huge frame never floods it.
namespace IMLogText {

inline constexpr int kMaxLength = 512;

QString describe(const std::optional<QJsonObject>& body);
// Whether a key names a value that must never be logged.
bool isSecretKey(const QString& key);

} // namespace IMLogText

} // namespace kivo
