/*
 * Hashes a read-receipt request over its group id and message id.
 */
#include "models/chat/group_read_users_request.h"

#include "json/record_hash.h"

namespace kivo {

size_t qHash(const GroupReadUsersRequest& value, size_t seed) {
    return recordhash::fields(seed, value.groupid, value.mid);
}

} // namespace kivo
