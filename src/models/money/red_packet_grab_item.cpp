#include "models/money/red_packet_grab_item.h"

#include "models/json/record_hash.h"

namespace kivo {

size_t qHash(const RedPacketGrabItem& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.uid, value.nick, value.avatar, value.amountFen,
                              value.timeText, value.isBestLuck);
}

} // namespace kivo
