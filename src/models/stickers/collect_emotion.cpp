/*
 * Reads one collected sticker from a row whose picture data may sit in a JSON string under
 * "content", and hashes its four fields.
 */
#include "models/stickers/collect_emotion.h"

#include "json/json_readers.h"
#include "json/json_text.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"
#include "models/stickers/derived_id.h"

namespace kivo {

namespace {
constexpr qint64 kDefaultPixels = 48;
} // namespace

std::optional<CollectEmotion> CollectEmotion::from(const QJsonObject& object) {
    CollectEmotion emotion;
    const QJsonValue content = object.value(QLatin1StringView("content"));
    std::optional<QJsonObject> inner;
    // Only string content is parsed; object or missing content leaves the row itself as the
    // source.
    if (content.isString()) inner = parseJsonObject(content.toString());
    const QJsonObject& source = inner ? *inner : object;
    // Once content parses, only its "url" counts, so a url on the row is ignored.
    if (inner)
        emotion.url = jsonString(inner->value(QLatin1StringView("url"))).value_or(QString());
    else
        emotion.url = payload::firstString(object, {"url", "emotion"}).value_or(QString());
    if (emotion.url.isEmpty()) return {};
    // The size comes from the same source as the URL, 48 by 48 when absent.
    emotion.width = int64(source.value(QLatin1StringView("width"))).value_or(kDefaultPixels);
    emotion.height = int64(source.value(QLatin1StringView("height"))).value_or(kDefaultPixels);
    const qint64 id = int64(object.value(QLatin1StringView("id"))).value_or(0);
    // The id always comes from the row, never from content. A missing id or 0 gets one derived
    // from the URL, so the same URL gives the same id within a run.
    emotion.id = id != 0 ? id : derivedId(emotion.url);
    return emotion;
}

size_t qHash(const CollectEmotion& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.url, value.width, value.height);
}

} // namespace kivo
