/*
 * Hashes a mention-picker member over every field its equality compares.
 */
#include "models/chat/at_group_user.h"

#include "json/record_hash.h"

namespace kivo {

size_t qHash(const AtGroupUser& value, size_t seed) {
    return recordhash::fields(seed, value.uid, value.nick, value.avatar);
}

} // namespace kivo
