#pragma once

// Readers that the money, relay and favourites operations share.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace kivo::api {

// The objects of a JSON array in which every element is an object; nothing
// for any other value (one stray element discards the whole list).
std::optional<QList<QJsonObject>> objectList(const QJsonValue& value);

// A value's trimmed text (stringFlex) read as a whole signed decimal integer
// within 64 bits: "+7", " 88 "; nothing for "8.5", "" or an overflow.
std::optional<qint64> decimalText(const QJsonValue& value);

} // namespace kivo::api
