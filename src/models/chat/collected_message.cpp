#include "models/chat/collected_message.h"

#include "models/json/record_hash.h"

namespace kivo {

size_t qHash(const CollectedMessage& value, size_t seed) {
    return recordhash::fields(seed, value.id, value.title, value.msgType, value.contentType,
                              value.payload, value.thumbUrl, value.createTime);
}

} // namespace kivo
