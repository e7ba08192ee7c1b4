/*
 * Builds group-list rows from loosely typed JSON, accepting several spellings of the id and of the
 * name, and hashes them.
 */
#include "models/contacts/group_item.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<GroupItem> GroupItem::from(const QJsonObject& object) {
    // The id may arrive under any of four keys, including the single letter "g".
    const auto id = pick(object, {"groupid", "groupId", "id", "g"}, int64);
    if (!id || *id == 0) return {};
    GroupItem g;
    g.groupid = *id;
    g.name = pick(object, {"name", "groupname"}, jsonString);
    g.avatar = pick(object, {"avatar"}, jsonString);
    g.intro = pick(object, {"intro"}, jsonString);
    g.notice = pick(object, {"notice"}, jsonString);
    return g;
}

size_t qHash(const GroupItem& v, size_t seed) {
    return recordhash::combine(seed, v.groupid, v.name, v.avatar, v.intro, v.notice);
}

} // namespace kivo
