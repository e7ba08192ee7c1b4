#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace kivo {

// A loosely typed JSON value as an object, or nothing when it is not one.
std::optional<QJsonObject> jsonDictionary(const QJsonValue& value);

// The objects of a JSON array in order, anything else in it dropped; an
// empty list for a value that is not an array.
QList<QJsonObject> jsonArrayOfDictionaries(const QJsonValue& value);

} // namespace kivo
