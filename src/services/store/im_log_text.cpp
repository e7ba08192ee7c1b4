/*
 * Turns an IM frame body into log text. The object is copied recursively, each non-null value
 * under a key that isSecretKey flags is replaced by maskSecret's text, and anything nested deeper
 * than 8 levels becomes an ellipsis. The result is then written as JSON and cut to kMaxLength
 * characters with the full length noted.
 */
#include "services/store/im_log_text.h"

#include "json/json_text.h"
#include "util/log.h"

#include <QJsonArray>

namespace kivo::IMLogText {

namespace {

QJsonValue masked(const QJsonValue& value, int depth);

QJsonObject maskedObject(const QJsonObject& object, int depth) {
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A null value is kept under a secret key, so the log still shows that the value was
        // empty.
        if (isSecretKey(it.key()) && !it.value().isNull())
            out.insert(it.key(), maskSecret(QStringLiteral("x")));
        else
            out.insert(it.key(), masked(it.value(), depth + 1));
    }
    return out;
}

QJsonValue masked(const QJsonValue& value, int depth) {
    // Deeper than any body of the protocol: nothing of it is shown.
    if (depth > 8) return QStringLiteral("…");
    if (value.isObject()) return maskedObject(value.toObject(), depth);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& element : value.toArray())
            out.append(masked(element, depth + 1));
        return out;
    }
    return value;
}

} // namespace

bool isSecretKey(const QString& key) {
    const QString k = key.toLower();
    // Matches substrings of the lowercased key, so "accessToken" is masked. "ice" must match the
    // whole key, so "price" or "device" is not masked.
    return k.contains(QLatin1StringView("token")) || k.contains(QLatin1StringView("password")) ||
           k.contains(QLatin1StringView("pwd")) || k.contains(QLatin1StringView("cookie")) ||
           k.contains(QLatin1StringView("sdp")) || k.contains(QLatin1StringView("candidate")) ||
           k == QLatin1StringView("ice") || k.contains(QLatin1StringView("secret"));
}

QString describe(const std::optional<QJsonObject>& body) {
    const QString text = writeJsonText(maskedObject(body.value_or(QJsonObject{}), 0));
    if (text.size() <= kMaxLength) return text;
    // A 600-character text becomes its first 512 characters followed by "…(600 chars)".
    return text.left(kMaxLength) + QStringLiteral("…(%1 chars)").arg(text.size());
}

} // namespace kivo::IMLogText
