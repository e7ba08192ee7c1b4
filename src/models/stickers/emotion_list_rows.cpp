/*
 * Pulls the object rows out of a sticker answer's data, whether the data is an array itself or an
 * object that wraps one.
 */
#include "models/stickers/emotion_list_rows.h"

#include <QJsonArray>

namespace kivo::EmotionAPI {

namespace {
QList<QJsonObject> objectsOf(const QJsonArray& array) {
    QList<QJsonObject> rows;
    for (const QJsonValue& element : array)
        if (element.isObject()) rows.append(element.toObject());
    return rows;
}
} // namespace

QList<QJsonObject> listRows(const QJsonValue& data) {
    if (data.isArray()) return objectsOf(data.toArray());
    if (!data.isObject()) return {};
    const QJsonObject object = data.toObject();
    for (const char* key : {"list", "items", "data"}) {
        const QJsonValue value = object.value(QLatin1StringView(key));
        // The first key whose value is an array wins, even an empty one, so later keys are not
        // tried.
        if (value.isArray()) return objectsOf(value.toArray());
    }
    return {};
}

} // namespace kivo::EmotionAPI
