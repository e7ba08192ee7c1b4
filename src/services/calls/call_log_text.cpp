/*
 * Turns call bodies and values into log text. masked walks objects and arrays at any depth,
 * putting the shape text in place of any value under "sdp" or "candidate"; body, value and keys
 * end in clip, and shape clips its one unbounded case, so every result stays bounded. keys lists
 * names only and never reaches values.
 */
#include "services/calls/call_log_text.h"

#include "json/json_text.h"

#include <QJsonArray>
#include <QStringList>

namespace kivo::CallLogText {

namespace {
bool isSecretKey(const QString& key) {
    return key == QLatin1StringView("sdp") || key == QLatin1StringView("candidate");
}

QJsonValue masked(const QJsonValue& value);

// The key test comes before recursion, so a masked value is never walked: an object there shows
// only its key names.
QJsonObject maskedObject(const QJsonObject& object) {
    QJsonObject out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        out.insert(it.key(),
                   isSecretKey(it.key()) ? QJsonValue(shape(it.value())) : masked(it.value()));
    return out;
}

QJsonValue masked(const QJsonValue& value) {
    if (value.isObject()) return maskedObject(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(masked(item));
        return out;
    }
    return value;
}

QString sortedKeys(const QJsonObject& object) {
    QStringList names = object.keys(); // QJsonObject keeps its keys sorted
    return u'[' + names.join(QStringLiteral(", ")) + u']';
}
} // namespace

QString clip(const QString& text) {
    // Example: a 700-character text gives its first 600 characters plus "…", 601 in all; exactly
    // 600 stays whole.
    if (text.size() <= kMaxLength) return text;
    return text.left(kMaxLength) + QStringLiteral("…");
}

QString body(const std::optional<QJsonObject>& body) {
    if (!body) return QStringLiteral("{}");
    return clip(writeJsonText(maskedObject(*body)));
}

QString shape(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Undefined:
        return QStringLiteral("nil");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("text length=%1").arg(value.toString().size());
    case QJsonValue::Array:
        return QStringLiteral("array count=%1").arg(value.toArray().size());
    case QJsonValue::Object: {
        const QStringList names = value.toObject().keys();
        return clip(QStringLiteral("object keys=[") + names.join(u',') + u']');
    }
    }
    return QStringLiteral("nil");
}

// Example: 12 is written as [12] and left as 12; a text keeps its JSON quotes, and a value that is
// an object is masked first.
QString value(const QJsonValue& value) {
    if (value.isUndefined()) return QStringLiteral("nil");
    // Scalars are written inside an array, whose brackets are then dropped.
    return clip(writeJsonText(QJsonArray{masked(value)}).chopped(1).mid(1));
}

QString keys(const std::optional<QJsonObject>& body) {
    if (!body) return QStringLiteral("[]");
    return clip(sortedKeys(*body));
}

} // namespace kivo::CallLogText
