#include "models/chat/msg_location_info.h"

#include "config/app_config.h"
#include "models/json/json_readers.h"
#include "models/chat/message_readers.h"
#include "models/json/record_hash.h"

namespace kivo {

std::optional<MsgLocationInfo> MsgLocationInfo::from(const QJsonObject& content) {
    MsgLocationInfo info;
    info.lat = message::doubleValue(content.value(QLatin1StringView("lat")));
    info.lng = message::doubleValue(content.value(QLatin1StringView("lng")));
    info.coverURL =
        AppConfig::resolveResourceURL(message::firstString(content, {"coverurl", "url"}));
    info.title = pick(content, {"title", "name"}, message::stringValue);
    info.address = message::stringValue(content.value(QLatin1StringView("address")));
    return info;
}

size_t qHash(const MsgLocationInfo& value, size_t seed) {
    return recordhash::fields(seed, value.title, value.address, value.lat, value.lng,
                              value.coverURL);
}

} // namespace kivo
