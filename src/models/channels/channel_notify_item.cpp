/*
 * Builds a channels interaction notice from a server object and hashes it. An object whose id
 * cannot be read, or whose id is below 1, gives no notice at all. The hash covers all eight fields
 * that the defaulted equality compares, so equal notices hash equally.
 */
#include "models/channels/channel_notify_item.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<ChannelNotifyItem> ChannelNotifyItem::from(const QJsonObject& object) {
    const auto id = pick(object, {"id", "notifyId"}, int64);
    // An id of 0 or a negative id drops the whole entry; no notice with such an id is ever built.
    if (!id || *id < 1) return {};
    ChannelNotifyItem n;
    n.id = *id;
    // A missing type becomes 0, which matches none of the Kind values.
    n.type = pick(object, {"type"}, int64).value_or(0);
    n.uid = pick(object, {"uid"}, int64);
    n.nick = pick(object, {"nick"}, stringFlex);
    n.avatar = pick(object, {"avatar"}, stringFlex);
    n.videoId = pick(object, {"videoId", "bizId"}, int64);
    n.preview = pick(object, {"preview", "text", "content"}, stringFlex);
    n.createTime = timeFlex(firstPresent(object, {"createtime", "createTime"}));
    return n;
}

size_t qHash(const ChannelNotifyItem& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.type, v.uid, v.nick, v.avatar, v.videoId, v.preview,
                               v.createTime);
}

} // namespace kivo
