#pragma once

// How call bodies and values appear in the "[call]" log lines. Session
// descriptions and ICE candidates reveal addresses and keys, so they never
// reach the log: a value under "sdp" or "candidate" shows only its shape and
// key names. Every description is cut to a bounded length, so that a huge
// notice cannot flood the log.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kivo::CallLogText {

inline constexpr qsizetype kMaxLength = 600;

// A body as compact JSON with keys sorted, "sdp" and "candidate" masked at any
// depth; "{}" for no body.
QString body(const std::optional<QJsonObject>& body);

// A value that may be a session description or a candidate, by shape only:
// "nil" when absent, "object keys=[sdp,type]", "text length=12", "null",
// "number", "bool", "array count=3".
QString shape(const QJsonValue& value);

// An ordinary value (a call id as sent, a status) as compact JSON; "nil"
// when absent.
QString value(const QJsonValue& value);

// The keys of a body, sorted and joined by ", " inside brackets.
QString keys(const std::optional<QJsonObject>& body);

// A text cut to kMaxLength characters, "…" marking the cut.
QString clip(const QString& text);

} // namespace kivo::CallLogText
