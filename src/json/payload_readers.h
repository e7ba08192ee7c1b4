#pragma once

#include "json/json_readers.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>

// Readers of the payload texts of messages, shared by the chat, money and
// sticker records.
namespace kivo::payload {

// A string unchanged (empty kept), a number as its text, a Boolean as 1 or 0.
std::optional<QString> stringValue(const QJsonValue& value);

// As stringValue, and an object as its compact JSON text; arrays give nothing.
std::optional<QString> contentString(const QJsonValue& value);
std::optional<QString> contentMember(const MemberValue& value);

// A number, a Boolean (1 or 0) or a whole C-locale floating-point text with
// nothing around it.
std::optional<double> doubleValue(const QJsonValue& value);

// The content object of a payload text: nothing when the text is absent,
// not JSON, or not an object at the top level.
std::optional<QJsonObject> contentObject(const std::optional<QString>& text);

// The first key (in order) that holds a JSON string.
std::optional<QString> firstString(const QJsonObject& object,
                                   std::initializer_list<const char*> keys);

} // namespace kivo::payload
