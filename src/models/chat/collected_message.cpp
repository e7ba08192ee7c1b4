/*
 * Reads one row of the favourites list into a CollectedMessage, falling back to older keys where
 * one is missing. It also hashes the record over the same fields its equality compares.
 */
#include "models/chat/collected_message.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

using namespace Qt::StringLiterals;

std::optional<CollectedMessage> CollectedMessage::from(const QJsonObject& row) {
    // A row whose id does not read as an integer gives nothing, since the id is what deletes the
    // item.
    const auto id = int64(row.value("id"_L1));
    if (!id) return {};
    CollectedMessage message;
    message.id = *id;
    message.title = jsonString(row.value("title"_L1)).value_or(u"[收藏]"_s);
    message.msgType = jsonString(row.value("msgType"_L1));
    message.contentType = int64(row.value("contentType"_L1));
    message.payload = jsonString(row.value("payload"_L1));
    // "content" stands in when "payload" is missing, just as "t" does for "createTime" below.
    if (!message.payload) message.payload = jsonString(row.value("content"_L1));
    message.thumbUrl = jsonString(row.value("thumbUrl"_L1));
    message.createTime = jsonString(row.value("createTime"_L1));
    if (!message.createTime) message.createTime = jsonString(row.value("t"_L1));
    return message;
}

size_t qHash(const CollectedMessage& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.title, value.msgType, value.contentType,
                              value.payload, value.thumbUrl, value.createTime);
}

} // namespace kivo
