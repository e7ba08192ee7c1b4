/*
 * Turns loosely typed JSON values into objects: a single value becomes an optional object, and an
 * array keeps only its object elements, in their order.
 */
#include "network/json_dictionary.h"

#include <QJsonArray>

namespace kivo {

std::optional<QJsonObject> jsonDictionary(const QJsonValue& value) {
    if (!value.isObject()) return {};
    return value.toObject();
}

QList<QJsonObject> jsonArrayOfDictionaries(const QJsonValue& value) {
    QList<QJsonObject> objects;
    if (!value.isArray()) return objects;
    const QJsonArray array = value.toArray();
    objects.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (auto object = jsonDictionary(element)) objects.append(std::move(*object));
    }
    return objects;
}

} // namespace kivo
