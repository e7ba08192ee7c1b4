/*
 * Reads a shared location from a message's content. "coverurl" is preferred over "url" and
 * resolved against the resource server, and the record is hashed over all the fields its equality
 * compares.
 */
#include "models/chat/msg_location_info.h"

#include "config/app_config.h"
#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<MsgLocationInfo> MsgLocationInfo::from(const QJsonObject& content) {
    MsgLocationInfo info;
    info.lat = payload::doubleValue(content.value(QLatin1StringView("lat")));
    info.lng = payload::doubleValue(content.value(QLatin1StringView("lng")));
    info.coverURL =
        AppConfig::resolveResourceURL(payload::firstString(content, {"coverurl", "url"}));
    info.title = pick(content, {"title", "name"}, payload::stringValue);
    info.address = payload::stringValue(content.value(QLatin1StringView("address")));
    return info;
}

size_t qHash(const MsgLocationInfo& value, size_t seed) {
    return recordhash::fields(seed, value.title, value.address, value.lat, value.lng,
                              value.coverURL);
}

} // namespace kivo
