/*
 * Reads one signed-in device from a server row, which may use snake-case or camel-case keys, and
 * hashes the result.
 */
#include "models/contacts/login_device.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

namespace {
// Only JSON true or false counts here; numbers are read by the last rule.
std::optional<bool> jsonBool(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    return {};
}
} // namespace

std::optional<LoginDevice> LoginDevice::from(const QJsonObject& row) {
    // A row without a readable session id is dropped, because that id identifies the device.
    const auto sessionId = pick(row, {"sessionid", "sessionId"}, stringFlex);
    if (!sessionId) return {};
    LoginDevice d;
    d.sessionId = *sessionId;
    const QJsonValue current = row.value(QLatin1StringView("current"));
    // Precedence: a JSON bool under "current", then a JSON bool under "isCurrent", then "current"
    // read as an integer equal to 1. With {"current": 1} the device is current; with no usable
    // value it is not.
    if (const auto b = jsonBool(current))
        d.isCurrent = *b;
    else if (const auto b2 = jsonBool(row.value(QLatin1StringView("isCurrent"))))
        d.isCurrent = *b2;
    else
        d.isCurrent = int64(current) == 1;
    d.deviceType = pick(row, {"devicetype", "deviceType"}, int64);
    d.deviceInfo = pick(row, {"deviceinfo", "deviceInfo"}, stringFlex);
    d.displayLabel = pick(row, {"displayLabel"}, stringFlex);
    d.ip = pick(row, {"ip"}, stringFlex);
    // The time comes from the first of the three keys that is present.
    d.time = timeFlex(firstPresent(row, {"time", "createtime", "logintime"}));
    return d;
}

size_t qHash(const LoginDevice& v, size_t seed) {
    return recordhash::combine(seed, v.sessionId, v.deviceType, v.deviceInfo, v.displayLabel, v.ip,
                               v.time, v.isCurrent);
}

} // namespace kivo
