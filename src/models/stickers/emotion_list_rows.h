#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace kivo {

namespace EmotionAPI {

// The object rows of a sticker answer's data: an array's objects, or those
// of the first array under "list", "items" or "data" (an empty array ends
// the search).
QList<QJsonObject> listRows(const QJsonValue& data);

} // namespace EmotionAPI

} // namespace kivo
