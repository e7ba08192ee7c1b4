#include "json/payload_readers.h"

#include "json/json_readers.h"
#include "json/json_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <string>

#include <locale.h>
#include <stdlib.h>

namespace kivo::payload {

namespace {

// The number syntax of the C locale, whatever locale the process runs in.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<QString> stringValue(const QJsonValue& value) {
    return kivo::string(value);
}

std::optional<QString> contentString(const QJsonValue& value) {
    if (value.isObject()) return writeJsonText(value, SlashStyle::Plain);
    return stringValue(value);
}

std::optional<QString> contentMember(const MemberValue& value) {
    if (value.isObject()) return writeJsonText(value.json(), SlashStyle::Plain);
    return kivo::stringMember(value);
}

std::optional<double> doubleValue(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text.isEmpty()) return {};
        // Only ASCII can form a number; anything else is left over.
        std::string ascii;
        ascii.reserve(static_cast<size_t>(text.size()));
        for (QChar c : text) {
            if (c.unicode() > 0x7f) return {};
            ascii.push_back(static_cast<char>(c.unicode()));
        }
        // strtod skips leading white space, which must not count as a number.
        if (std::isspace(static_cast<unsigned char>(ascii.front()))) return {};
        const locale_t locale = cLocale();
        if (!locale) return {};
        const char* begin = ascii.c_str();
        char* end = nullptr;
        errno = 0;
        const double result = strtod_l(begin, &end, locale);
        if (end != begin + ascii.size()) return {};
        // An overflow is no coordinate.
        if (errno == ERANGE && std::isinf(result)) return {};
        return result;
    }
    default:
        return {};
    }
}

std::optional<QJsonObject> contentObject(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return {};
    // Most contents are plain texts: only one that can open an object (after
    // JSON white space or a byte-order mark) is worth converting and parsing.
    for (const QChar ch : *text) {
        const char16_t u = ch.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n' || u == u'\r') continue;
        if (u != u'{' && u != 0xFEFF) return {};
        break;
    }
    return parseJsonObject(*text);
}

std::optional<QString> firstString(const QJsonObject& object,
                                   std::initializer_list<const char*> keys) {
    return pick(object, keys, jsonString);
}

} // namespace kivo::payload
