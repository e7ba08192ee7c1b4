/*
 * Converts loosely typed QJsonValue and MemberValue members into optional integers, strings and
 * Booleans, and pulls object rows out of list answers. Integer readings go through int64, which
 * picks toInteger, truncateDouble or parseStrictDecimal by JSON type. String readings share
 * numberText, so a number gives the same text through each string reader. The key-list helpers try
 * keys in the order given, so key order sets priority.
 */
#include "json/json_readers.h"

#include <QChar>
#include <QLocale>

#include <cmath>
#include <limits>

namespace kivo {

namespace {

// Parses "[+-]digits" into a 64-bit integer; anything else, or overflow,
// gives nothing.
std::optional<qint64> parseStrictDecimal(QStringView text) {
    if (text.isEmpty()) return {};
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    // An empty text or a lone sign has no digits and gives nothing.
    if (i == text.size()) return {};
    // Accumulate as a negative number so that INT64_MIN fits.
    qint64 acc = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return {};
        const int digit = c - u'0';
        // Checked before multiplying: acc*10 - digit stays at or above INT64_MIN exactly when acc
        // is at least (kMin + digit) / 10, a division that rounds toward zero.
        if (acc < (kMin + digit) / 10) return {};
        acc = acc * 10 - digit;
    }
    if (negative) return acc;
    // A positive text of magnitude 2^63, "9223372036854775808", reaches kMin and cannot be
    // negated, so it gives nothing.
    if (acc == kMin) return {};
    return -acc;
}

std::optional<qint64> truncateDouble(double d) {
    if (!std::isfinite(d)) return {};
    const double t = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // -2^63 itself fits, so only values below it fail: -3.7 truncates to -3, while 1e19 gives
    // nothing.
    if (t >= kLimit || t < -kLimit) return {};
    return static_cast<qint64>(t);
}

} // namespace

bool isIntegral(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return false;
    // toInteger returns its default unless the double is an exact qint64, so only an exact integer
    // can differ from both defaults: 0.0 gives 0 then 0 and passes the second test, while 2.5
    // gives 0 then 1 and fails both.
    return value.toInteger(0) != 0 || value.toInteger(1) != 1;
}

std::optional<qint64> int64(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        if (isIntegral(value)) return value.toInteger();
        return truncateDouble(value.toDouble());
    case QJsonValue::String:
        return parseStrictDecimal(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return {};
    }
}

std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (value.isBool()) return {};
    return int64(value);
}

std::optional<qint64> int64Member(const MemberValue& value) {
    // Strings take the same strict parse that int64 gives a JSON string, and a scanned integer is
    // used as it is.
    if (value.isString()) return parseStrictDecimal(value.text());
    if (const qint64* number = value.integer()) return *number;
    if (const QJsonValue* other = value.other()) return int64(*other);
    return {};
}

QString numberText(const QJsonValue& value) {
    if (isIntegral(value)) return QString::number(value.toInteger());
    const double d = value.toDouble();
    // Whole doubles beyond 64 bits, such as 1e20, still print without exponent or fraction below
    // 1e21; at 1e21 and above, and for fractions such as 2.5, the shortest round-trip form is
    // used.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e21)
        return QString::number(d, 'f', 0);
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> stringFlex(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: {
        QString trimmed = value.toString().trimmed();
        if (trimmed.isEmpty()) return {};
        return trimmed;
    }
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

std::optional<QString> timeFlex(const QJsonValue& value) {
    return stringFlex(value);
}

std::optional<QString> string(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

std::optional<QString> stringMember(const MemberValue& value) {
    if (value.isString()) return value.text();
    if (const qint64* number = value.integer()) return QString::number(*number);
    if (const QJsonValue* other = value.other()) return string(*other);
    return {};
}

QList<QJsonObject> objectsOf(const QJsonArray& array) {
    QList<QJsonObject> rows;
    rows.reserve(array.size());
    for (const QJsonValue& element : array)
        if (element.isObject()) rows.append(element.toObject());
    return rows;
}

std::optional<QList<QJsonObject>> allObjects(const QJsonValue& value) {
    if (!value.isArray()) return {};
    const QJsonArray array = value.toArray();
    QList<QJsonObject> rows;
    rows.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) return {};
        rows.append(element.toObject());
    }
    return rows;
}

std::optional<qint64> decimalText(const QJsonValue& value) {
    // The number 42.0 becomes "42" and reads as 42; 8.5 becomes "8.5" and fails the strict parse.
    const auto text = stringFlex(value);
    if (!text) return {};
    // int64 reads a JSON string strictly: sign and digits only.
    return int64(QJsonValue(*text));
}

QList<QJsonObject> parseListJSON(const QJsonValue& value) {
    if (value.isArray()) return objectsOf(value.toArray());
    if (!value.isObject()) return {};
    const QJsonObject object = value.toObject();
    // The first key whose value is an array wins; a key holding anything else is passed over.
    for (const char* key : {"list", "rows", "records", "videos", "videoList", "data", "moments"}) {
        const QJsonValue candidate = object.value(QLatin1StringView(key));
        if (candidate.isArray()) return objectsOf(candidate.toArray());
    }
    return {};
}

std::optional<QString> jsonString(const QJsonValue& value) {
    if (!value.isString()) return {};
    return value.toString();
}

bool flag(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    // int64 truncates doubles, so 1.9 and the string "1" both count as true; the text "true", 2 or
    // an unreadable value give false.
    return int64(value) == 1;
}

std::optional<bool> booleanValue(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Only exact 1 and 0 match: -0.0 equals 0.0 and gives false, and 0.5 gives nothing.
        if (d == 1.0) return true;
        if (d == 0.0) return false;
    }
    return {};
}

QJsonValue firstPresent(const QJsonObject& object, JsonKeys keys) {
    for (const char* key : keys) {
        const auto it = object.constFind(QLatin1StringView(key));
        // A present null still ends the search here, unlike pickFlag, which passes over nulls.
        if (it != object.constEnd()) return it.value();
    }
    return QJsonValue(QJsonValue::Undefined);
}

bool pickFlag(const QJsonObject& object, JsonKeys keys) {
    for (const char* key : keys) {
        const auto it = object.constFind(QLatin1StringView(key));
        if (it == object.constEnd() || it.value().isNull()) continue;
        // The first present non-null key decides even when its flag is false, and later keys are
        // not consulted.
        return flag(it.value());
    }
    return false;
}

} // namespace kivo
