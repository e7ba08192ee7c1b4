#include "models/login/im_server_info.h"

#include "json/json_readers.h"

namespace kivo {

namespace {
// An integer, or a text that is a whole decimal integer. `ok` turns false
// when the value is of a kind that cannot be read at all.
std::optional<qint64> integerOrText(const QJsonValue& value, bool& ok) {
    if (value.isUndefined() || value.isNull()) return {};
    if (value.isDouble()) {
        if (isIntegral(value)) return value.toInteger();
        ok = false;
        return {};
    }
    if (value.isString()) {
        const QString text = value.toString();
        if (text.isEmpty()) return {};
        return int64(value);
    }
    ok = false;
    return {};
}
} // namespace

std::optional<IMServerInfo> IMServerInfo::decode(const QJsonValue& value) {
    if (!value.isObject()) return {};
    const QJsonObject object = value.toObject();
    IMServerInfo info;
    const QJsonValue ip = object.value(QLatin1StringView("ip"));
    if (ip.isString())
        info.ip = ip.toString();
    else if (!ip.isUndefined() && !ip.isNull())
        return {};
    bool ok = true;
    info.port = integerOrText(object.value(QLatin1StringView("port")), ok);
    info.ssl = integerOrText(object.value(QLatin1StringView("ssl")), ok);
    if (!ok) return {};
    return info;
}

} // namespace kivo
