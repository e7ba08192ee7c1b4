#include "models/relay/group_relay_item.h"

#include "models/json/record_hash.h"

namespace kivo {

size_t qHash(const GroupRelayItem& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.uid, value.nick, value.content);
}

} // namespace kivo
