/*
 * Builds friend-list rows from loosely typed JSON and gives each a display name and a hash over
 * all of its fields.
 */
#include "models/contacts/friend.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

QString Friend::displayName() const {
    if (remarkname && !remarkname->isEmpty()) return *remarkname;
    if (nick && !nick->isEmpty()) return *nick;
    // With neither a remark nor a nick, uid 42 shows as "用户42".
    return QStringLiteral("用户") + QString::number(uid);
}

std::optional<Friend> Friend::from(const QJsonObject& object) {
    // The keys are tried in order, and the first one that reads as an integer decides the uid.
    const auto uid = pick(object, {"uid", "id", "friendId", "friendid"}, int64);
    if (!uid || *uid == 0) return {};
    Friend f;
    f.uid = *uid;
    f.nick = pick(object, {"nick"}, jsonString);
    f.remarkname = pick(object, {"remarkname", "remarkName"}, jsonString);
    f.avatar = pick(object, {"avatar"}, jsonString);
    f.letter = pick(object, {"letter", "chatindex"}, jsonString);
    f.sign = pick(object, {"sign"}, jsonString);
    // The index letter may come from "chatindex" when "letter" is absent.
    return f;
}

size_t qHash(const Friend& v, size_t seed) {
    return recordhash::combine(seed, v.uid, v.nick, v.remarkname, v.avatar, v.letter, v.sign);
}

} // namespace kivo
