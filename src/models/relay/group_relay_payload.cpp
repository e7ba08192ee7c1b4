/*
 * Recognises a group relay inside a text message's content and reads its fields. parse needs a
 * JSON object marked as a relay and then a non-empty relayid. stringAny accepts numbers, so a
 * numeric relayid still reads. The other fields replace the struct's defaults only when they read.
 */
#include "models/relay/group_relay_payload.h"

#include "json/json_readers.h"
#include "json/json_text.h"
#include "json/record_hash.h"

namespace kivo {

namespace {
// A string unchanged, a number as its text; a Boolean is neither.
std::optional<QString> stringAny(const QJsonValue& value) {
    // Booleans are turned away here before kivo::string sees them, so true or false never becomes
    // a relayid or title.
    if (value.isBool()) return {};
    return kivo::string(value);
}
} // namespace

std::optional<GroupRelayPayload> GroupRelayPayload::parse(const std::optional<QString>& text) {
    if (!text) return {};
    const auto object = parseJsonObject(*text);
    if (!object) return {};
    const QJsonValue marker = object->value(QLatin1StringView("groupRelay"));
    // Only a real JSON true marks the payload; a string "true" or the number 1 does not.
    const bool marked = marker.isBool() && marker.toBool();
    // A relayid key alone also qualifies, whatever its value; the next step checks whether that
    // value reads.
    if (!marked && !object->contains(QLatin1StringView("relayid"))) return {};

    GroupRelayPayload payload;
    const auto relayid = stringAny(object->value(QLatin1StringView("relayid")));
    // A marked object without a usable id is still rejected, e.g. {"groupRelay": true} or a
    // relayid of "".
    if (!relayid || relayid->isEmpty()) return {};
    payload.relayid = *relayid;
    if (auto v = stringAny(object->value(QLatin1StringView("title")))) payload.title = *v;
    if (auto v = stringAny(object->value(QLatin1StringView("example")))) payload.example = *v;
    // Status and item count keep 1 and 0 when they are missing or unreadable.
    if (auto v = int64(object->value(QLatin1StringView("status")))) payload.status = *v;
    if (auto v = int64(object->value(QLatin1StringView("itemCount")))) payload.itemCount = *v;
    return payload;
}

size_t qHash(const GroupRelayPayload& value, size_t seed) {
    return recordhash::fields(seed, value.relayid, value.title, value.example, value.status,
                              value.itemCount);
}

} // namespace kivo
