/*
 * Reads one sticker store pack, dropping rows with no usable id, and hashes every field.
 */
#include "models/stickers/emj_pack.h"

#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<EmjPack> EmjPack::from(const QJsonObject& object) {
    // Three id spellings are tried. A missing or unreadable id becomes 0 and is rejected like an
    // explicit 0; negative ids pass.
    const qint64 id = pick(object, {"id", "packId", "pack_id"}, int64).value_or(0);
    if (id == 0) return {};
    EmjPack pack;
    pack.id = id;
    // The name keeps its default when it does not read.
    if (auto name = jsonString(object.value(QLatin1StringView("name")))) pack.name = *name;
    pack.coverURL = payload::firstString(object, {"cover_url", "coverUrl"});
    pack.description = payload::firstString(object, {"description", "desc"});
    pack.author = jsonString(object.value(QLatin1StringView("author")));
    pack.installed = flag(object.value(QLatin1StringView("installed")));
    return pack;
}

size_t qHash(const EmjPack& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.name, value.coverURL, value.description,
                              value.author, value.installed);
}

} // namespace kivo
