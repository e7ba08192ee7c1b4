/*
 * Reads one sticker of a pack, requiring a file URL or a thumbnail key, and hashes every field.
 */
#include "models/stickers/emj_item.h"

#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"
#include "models/stickers/derived_id.h"

#include <QUuid>

namespace kivo {

std::optional<EmjItem> EmjItem::from(const QJsonObject& object) {
    EmjItem item;
    item.fileURL = payload::firstString(object, {"file_url", "fileUrl", "url", "emotion"});
    // A row with a thumbnail key and no file URL passes even when that key's value is not a
    // string, leaving thumbURL absent.
    if (!item.fileURL && !object.contains(QLatin1StringView("thumb_url")) &&
        !object.contains(QLatin1StringView("thumbUrl")))
        return {};
    if (auto id = pick(object, {"id", "itemId"}, int64)) {
        item.id = *id;
    } else {
        // Only "file_url" seeds the derived id, not the other URL keys. Without it a random UUID
        // is used, so the same row gets a different id, and so a different hash, each time it is
        // read.
        const auto fileUrl = jsonString(object.value(QLatin1StringView("file_url")));
        item.id = derivedId(fileUrl ? *fileUrl : QUuid::createUuid().toString());
    }
    item.name = jsonString(object.value(QLatin1StringView("name")));
    item.thumbURL = payload::firstString(object, {"thumb_url", "thumbUrl"});
    // Width and height default to 48 each.
    item.width = int64(object.value(QLatin1StringView("width"))).value_or(48);
    item.height = int64(object.value(QLatin1StringView("height"))).value_or(48);
    item.packId = pick(object, {"pack_id", "packId"}, int64);
    return item;
}

size_t qHash(const EmjItem& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.name, value.fileURL, value.thumbURL,
                              value.width, value.height, value.packId);
}

} // namespace kivo
