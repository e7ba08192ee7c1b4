/*
 * Hashes a read-receipt member over every field its equality compares.
 */
#include "models/chat/group_msg_read_user.h"

#include "json/record_hash.h"

namespace kivo {

size_t qHash(const GroupMsgReadUser& value, size_t seed) {
    return recordhash::fields(seed, value.uid, value.nick, value.avatar);
}

} // namespace kivo
