#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace kivo {

enum class SlashStyle {
    Plain,   // "/" written as is
    Escaped, // "/" written as "\/", the form some stored and counted texts use
};

// Compact JSON text (no spaces, keys sorted), UTF-8 kept as is.
QByteArray writeJson(const QJsonValue& value, SlashStyle slashes = SlashStyle::Plain);
QString writeJsonText(const QJsonValue& value, SlashStyle slashes = SlashStyle::Plain);

// Parses a JSON text into an object or array; nothing when the text is not
// JSON (broken, non-UTF-8) or holds a scalar.
std::optional<QJsonValue> parseJsonText(const QByteArray& text);
std::optional<QJsonObject> parseJsonObject(const QByteArray& text);
std::optional<QJsonObject> parseJsonObject(const QString& text);

} // namespace kivo
