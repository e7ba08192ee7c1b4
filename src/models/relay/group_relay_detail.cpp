/*
 * Builds a group relay's detail from the server's data object, giving a default to each field that
 * is missing or unreadable, and hashes every field.
 */
#include "models/relay/group_relay_detail.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

using namespace Qt::StringLiterals;

GroupRelayDetail GroupRelayDetail::from(const QJsonObject& data, const QString& relayid) {
    GroupRelayDetail detail;
    // The id in the data wins; else the requested relayid read as a number; else 0, so a detail
    // comes back even when neither reads.
    detail.id = int64(data.value("id"_L1)).value_or(int64(QJsonValue(relayid)).value_or(0));
    const QList<QJsonObject> rows =
        allObjects(data.value("items"_L1)).value_or(QList<QJsonObject>());
    detail.items.reserve(rows.size());
    // Each row gets its index, counted from 0, to use as its id when it has none.
    for (qsizetype i = 0; i < rows.size(); ++i)
        detail.items.append(GroupRelayItem::from(rows[i], i));
    detail.title = jsonString(data.value("title"_L1)).value_or(u"接龙"_s);
    detail.example = jsonString(data.value("example"_L1)).value_or(QString());
    // A missing status becomes 1, not the field's own default of 0.
    detail.status = int64(data.value("status"_L1)).value_or(1);
    detail.joined = flag(data.value("joined"_L1));
    return detail;
}

size_t qHash(const GroupRelayDetail& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.title, value.example, value.status,
                              value.joined, value.items);
}

} // namespace kivo
