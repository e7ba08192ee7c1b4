/*
 * Small readers that turn loose JSON message fields into optional texts, numbers and attachment
 * payloads. Each returns nothing when a value cannot be read, and several hand the work to shared
 * JSON helpers.
 */
#include "models/message_readers.h"

#include "models/json_readers.h"
#include "models/json_text.h"

#include <charconv>
#include <string>

namespace kivo::message {

std::optional<QString> stringValue(const QJsonValue& value) {
    return kivo::string(value);
}

std::optional<QString> contentString(const QJsonValue& value) {
    // Objects are kept as their JSON text, so structured content still reaches callers as a
    // string.
    if (value.isObject()) return writeJsonText(value, SlashStyle::Plain);
    return stringValue(value);
}

std::optional<QString> stringOnly(const QJsonValue& value) {
    if (!value.isString()) return {};
    return value.toString();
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
        const char* begin = ascii.data();
        const char* end = begin + ascii.size();
        // from_chars takes no leading "+", which the C reader accepts.
        if (*begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+') ++begin;
        double result = 0;
        const auto [ptr, error] = std::from_chars(begin, end, result);
        // Any trailing text fails the read: "1.5x" gives nothing rather than 1.5.
        if (error != std::errc() || ptr != end) return {};
        return result;
    }
    default:
        return {};
    }
}

std::optional<std::pair<qint64, QString>> attachmentPayload(const QJsonObject& message) {
    struct Slot {
        const char* key;
        qint64 code;
    };
    static constexpr Slot kSlots[] = {{"ic", 6},    {"fc", 3},       {"vc", 5},   {"ac", 4},
                                      {"cardc", 9}, {"call", 0},     {"red", 12}, {"bc", 2},
                                      {"lc", 14},   {"location", 14}};
    // The first key holding an object wins, in table order. "lc" is checked before "location", and
    // both give 14.
    for (const Slot& slot : kSlots) {
        const QJsonValue value = message.value(QLatin1StringView(slot.key));
        if (!value.isObject()) continue;
        qint64 code = slot.code;
        if (code == 0) {
            // A call record says in its own "type" whether it was a video call.
            code = int64(value.toObject().value(QLatin1StringView("type"))) == 2 ? 10 : 11;
        }
        return std::pair{code, writeJsonText(value, SlashStyle::Plain)};
    }
    return {};
}

std::optional<QJsonObject> contentObject(const std::optional<QString>& text) {
    // Missing or empty text gives nothing without attempting a parse.
    if (!text || text->isEmpty()) return {};
    return parseJsonObject(*text);
}

std::optional<QString> firstString(const QJsonObject& object,
                                   std::initializer_list<const char*> keys) {
    return pick(object, keys, stringOnly);
}

} // namespace kivo::message
