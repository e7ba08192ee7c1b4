/*
 * Reads a red-packet payload and hashes all four fields. Each field keeps its default when its
 * keys are missing or do not read.
 */
#include "models/money/msg_red_packet_info.h"

#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<MsgRedPacketInfo> MsgRedPacketInfo::from(const QJsonObject& object) {
    MsgRedPacketInfo info;
    if (auto v = pick(object, {"serialnumber", "serialNumber"}, payload::stringValue))
        info.serialnumber = *v;
    if (auto v = pick(object, {"text", "remark"}, payload::stringValue)) info.text = *v;
    // Mode stays at its default of 1 unless the value reads as an integer.
    if (auto v = int64(object.value(QLatin1StringView("mode")))) info.mode = *v;
    if (auto v = payload::stringValue(object.value(QLatin1StringView("status")))) info.status = *v;
    return info;
}

size_t qHash(const MsgRedPacketInfo& value, size_t seed) {
    return recordhash::fields(seed, value.serialnumber, value.text, value.mode, value.status);
}

} // namespace kivo
