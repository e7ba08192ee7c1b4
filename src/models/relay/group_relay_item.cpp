/*
 * Reads one group relay entry from a JSON row, giving a default to each missing field, and hashes
 * all four fields.
 */
#include "models/relay/group_relay_item.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

using namespace Qt::StringLiterals;

GroupRelayItem GroupRelayItem::from(const QJsonObject& row, qint64 position) {
    GroupRelayItem item;
    item.id = int64(row.value("id"_L1)).value_or(position);
    // uid stays absent instead of taking a default when the row has no readable one.
    item.uid = int64(row.value("uid"_L1));
    item.nick = jsonString(row.value("nick"_L1)).value_or(u"用户"_s);
    item.content = jsonString(row.value("content"_L1)).value_or(QString());
    return item;
}

size_t qHash(const GroupRelayItem& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.uid, value.nick, value.content);
}

} // namespace kivo
