/*
 * Reads a transfer payload field by field and hashes every field. Each key that is missing or does
 * not read leaves its field at the default.
 */
#include "models/money/msg_transfer_info.h"

#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<MsgTransferInfo> MsgTransferInfo::from(const QJsonObject& object) {
    MsgTransferInfo info;
    if (auto v = int64(object.value(QLatin1StringView("id")))) info.id = *v;
    info.serial = payload::stringValue(object.value(QLatin1StringView("serial")));
    info.remark = payload::stringValue(object.value(QLatin1StringView("remark")));
    if (auto v = int64(object.value(QLatin1StringView("type")))) info.type = *v;
    const QJsonValue amount = object.value(QLatin1StringView("amount"));
    // An amount that reads as an integer is used directly. Otherwise its text form is read again
    // as an integer, and the amount falls to 0 when that fails.
    if (auto v = int64(amount)) {
        info.amount = *v;
    } else if (auto text = payload::stringValue(amount)) {
        info.amount = int64(QJsonValue(*text)).value_or(0);
    }
    if (auto v = int64(object.value(QLatin1StringView("status")))) info.status = *v;
    return info;
}

size_t qHash(const MsgTransferInfo& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.serial, value.remark, value.type, value.amount,
                              value.status);
}

} // namespace kivo
