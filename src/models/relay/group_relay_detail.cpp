#include "models/relay/group_relay_detail.h"

#include "models/json/record_hash.h"

namespace kivo {

size_t qHash(const GroupRelayDetail& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.title, value.example, value.status,
                              value.joined, value.items);
}

} // namespace kivo
