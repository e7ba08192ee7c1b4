/*
 * Gives the profile-sheet target a hash over its id, nick and avatar.
 */
#include "models/contacts/user_detail_target.h"

#include "json/record_hash.h"

namespace kivo {

size_t qHash(const UserDetailTarget& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.nick, v.avatar);
}

} // namespace kivo
