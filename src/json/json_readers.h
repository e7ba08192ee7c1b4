#pragma once

#include "json/member_value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// Tolerant readers for the server's loosely typed JSON. None of them throws:
// a value they cannot use gives nothing, and the record parser then tries its
// next key or falls back to its default.
namespace kivo {

// An integer, a truncated double, a strictly decimal string ("+42", "-7") or a
// Boolean (1/0). Non-finite or out-of-range doubles give nothing.
std::optional<qint64> int64(const QJsonValue& value);

// The same readings of an object member.
std::optional<qint64> int64Member(const MemberValue& value);

// The integers of IM bodies: as int64 reads them, except that a Boolean is no
// number here and gives nothing.
std::optional<qint64> wholeNumber(const QJsonValue& value);

// A trimmed, non-empty string, or a number as its plain decimal text.
std::optional<QString> stringFlex(const QJsonValue& value);

// Time fields: exactly what stringFlex gives.
std::optional<QString> timeFlex(const QJsonValue& value);

// A string as it is (not trimmed, empty kept) or a number as decimal text.
std::optional<QString> string(const QJsonValue& value);
std::optional<QString> stringMember(const MemberValue& value);

// A string exactly as sent (untrimmed, empty kept); nothing for any other
// kind, numbers included.
std::optional<QString> jsonString(const QJsonValue& value);

// The member of an object under a key given as a C string.
inline QJsonValue field(const QJsonObject& object, const char* key) {
    return object.value(QLatin1StringView(key));
}

// The object elements of an array, in order; other elements are dropped.
QList<QJsonObject> objectsOf(const QJsonArray& array);

// The objects of an array in which every element is an object (an empty
// array included); nothing for any other value: one stray element discards
// the whole list.
std::optional<QList<QJsonObject>> allObjects(const QJsonValue& value);

// A value's trimmed text (stringFlex) read as a whole signed decimal integer
// within 64 bits: "+7", " 88 "; nothing for "8.5", "" or an overflow.
std::optional<qint64> decimalText(const QJsonValue& value);

// The records the rows give through T::from(row, context...), in order;
// rows that give none are dropped.
template <class T, class... Context>
QList<T> recordsOf(const QList<QJsonObject>& rows, const Context&... context) {
    QList<T> records;
    records.reserve(rows.size());
    for (const QJsonObject& row : rows)
        if (auto record = T::from(row, context...)) records.append(std::move(*record));
    return records;
}

// The object rows of a list answer: an array's objects, or those of the first
// array under "list", "rows", "records", "videos", "videoList", "data",
// "moments". Only one level is searched.
QList<QJsonObject> parseListJSON(const QJsonValue& value);

// The yes/no reading: a Boolean gives its value, anything else is true exactly
// when int64 reads it as 1.
bool flag(const QJsonValue& value);

// A value that counts as a Boolean: JSON true or false, or a number equal to
// 1 or 0. Anything else (texts included) gives nothing.
std::optional<bool> booleanValue(const QJsonValue& value);

// True when the JSON number holds an exact 64-bit integer (5 or 5.0).
bool isIntegral(const QJsonValue& value);

// The plain decimal text of a JSON number: integers without a fraction,
// other doubles in their shortest round-trip form.
QString numberText(const QJsonValue& value);

using JsonKeys = std::initializer_list<const char*>;

// The first key (in order) whose reading gives a value.
template <class Reader>
auto pick(const QJsonObject& object, JsonKeys keys, Reader reader)
    -> decltype(reader(QJsonValue())) {
    for (const char* key : keys) {
        const auto it = object.constFind(QLatin1StringView(key));
        if (it == object.constEnd()) continue;
        if (auto result = reader(it.value())) return result;
    }
    return {};
}

// The value of the first key that is present, whatever it holds; Undefined
// when none is present.
QJsonValue firstPresent(const QJsonObject& object, JsonKeys keys);

// The flag of the first key that is present and not null; false when none.
bool pickFlag(const QJsonObject& object, JsonKeys keys);

} // namespace kivo
