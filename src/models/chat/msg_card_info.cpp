/*
 * Reads a business card from a message's content, trying a second key where the first is missing.
 */
#include "models/chat/msg_card_info.h"

#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<MsgCardInfo> MsgCardInfo::from(const QJsonObject& content) {
    MsgCardInfo card;
    card.bizid = payload::stringValue(content.value(QLatin1StringView("bizid")));
    card.bizname = pick(content, {"bizname", "name"}, payload::stringValue);
    card.bizavatar = pick(content, {"bizavatar", "avatar"}, payload::stringValue);
    // cardtype stays 1, a person, when the code is missing or not an integer.
    if (auto type = int64(content.value(QLatin1StringView("cardtype")))) card.cardtype = *type;
    return card;
}

std::optional<qint64> MsgCardInfo::bizIdValue() const {
    if (!bizid) return {};
    const QString trimmed = bizid->trimmed();
    // A blank or all-whitespace id gives nothing; "42 " is trimmed and read as 42.
    if (trimmed.isEmpty()) return {};
    return int64(QJsonValue(trimmed));
}

size_t qHash(const MsgCardInfo& value, size_t seed) {
    return recordhash::fields(seed, value.bizid, value.bizname, value.bizavatar, value.cardtype);
}

} // namespace kivo
