/*
 * Turns QJsonValues into compact UTF-8 JSON text and parses text back, accepting only an object or
 * an array at the top level.
 */
#include "json/json_text.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace kivo {

QByteArray writeJson(const QJsonValue& value, SlashStyle slashes) {
    QByteArray out;
    if (value.isObject()) {
        out = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        out = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // Scalars: wrap in an array and strip the brackets.
        out = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // QJsonDocument writes only objects and arrays, so a scalar goes out inside an array: true
        // becomes "[true]", and dropping its first and last byte leaves "true".
        out = out.mid(1, out.size() - 2);
    }
    // "/" can only occur inside strings in JSON text, so a plain replace is exact.
    if (slashes == SlashStyle::Escaped) out.replace("/", "\\/");
    return out;
}

QString writeJsonText(const QJsonValue& value, SlashStyle slashes) {
    return QString::fromUtf8(writeJson(value, slashes));
}

std::optional<QJsonValue> parseJsonText(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Any parse error gives nothing; the kind of document is checked only after a clean parse.
    if (error.error != QJsonParseError::NoError) return {};
    if (document.isObject()) return QJsonValue(document.object());
    if (document.isArray()) return QJsonValue(document.array());
    return {};
}

std::optional<QJsonObject> parseJsonObject(const QByteArray& text) {
    auto value = parseJsonText(text);
    if (!value || !value->isObject()) return {};
    return value->toObject();
}

std::optional<QJsonObject> parseJsonObject(const QString& text) {
    // The text is encoded to UTF-8 first, so both overloads go through the same parser.
    return parseJsonObject(text.toUtf8());
}

} // namespace kivo
