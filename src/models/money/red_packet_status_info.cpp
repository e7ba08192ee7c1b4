#include "models/money/red_packet_status_info.h"

#include "models/json/record_hash.h"

namespace kivo {

size_t qHash(const RedPacketStatusInfo& value, size_t seed) {
    return recordhash::fields(seed, value.openFlag, value.grabStatus, value.redStatus,
                              value.grabAmountFen);
}

} // namespace kivo
