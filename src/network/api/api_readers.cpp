/*
 * Two small JSON readers: an all-or-nothing reader for arrays of objects, and a decimal reader
 * built on stringFlex and int64.
 */
#include "network/api/api_readers.h"

#include "models/json/json_readers.h"

#include <QJsonArray>

namespace kivo::api {

std::optional<QList<QJsonObject>> objectList(const QJsonValue& value) {
    if (!value.isArray()) return {};
    // An empty array gives an empty list, not nothing.
    QList<QJsonObject> rows;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) return {};
        rows.append(element.toObject());
    }
    return rows;
}

std::optional<qint64> decimalText(const QJsonValue& value) {
    const auto text = stringFlex(value);
    if (!text) return {};
    // int64 reads a JSON string strictly: sign and digits only.
    return int64(QJsonValue(*text));
}

} // namespace kivo::api
