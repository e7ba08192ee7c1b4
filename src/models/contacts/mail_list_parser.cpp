/*
 * Finds the row objects in a list answer, whether the data is a bare array or an object wrapping
 * one.
 */
#include "models/contacts/mail_list_parser.h"

#include "json/json_readers.h"

#include <QJsonArray>

namespace kivo::MailListParser {

QList<QJsonObject> extractRows(const QJsonValue& data) {
    if (data.isArray()) return objectsOf(data.toArray());
    if (!data.isObject()) return {};
    const QJsonObject object = data.toObject();
    // "list" is checked before "data"; the first one holding an array wins, even if that array is
    // empty.
    for (const char* key : {"list", "data"}) {
        const QJsonValue candidate = object.value(QLatin1StringView(key));
        if (candidate.isArray()) return objectsOf(candidate.toArray());
    }
    return {};
}

} // namespace kivo::MailListParser
