/*
 * Reads one channels video from a server object, where each field may arrive under several key
 * names. The hash covers all twelve fields that the defaulted equality compares, so equal videos
 * hash equally.
 */
#include "models/channels/channel_video.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

namespace {
constexpr const char* kVideoKeyAlt = "videoPath";
constexpr const char* kLikeCountKey = "likeCount";
} // namespace

std::optional<ChannelVideo> ChannelVideo::from(const QJsonObject& object) {
    const auto id = pick(object, {"id", "videoId", "articleId"}, int64);
    // A video with id 0 is dropped; only 0 is refused, so a negative id passes.
    if (!id || *id == 0) return {};
    ChannelVideo v;
    v.id = *id;
    // liked and followed are read through flag, unlike favorited below, which takes only a Boolean
    // or 1/0.
    v.liked = flag(object.value(QLatin1StringView("liked")));
    v.title = pick(object, {"title", "content", "text", "desc"}, stringFlex);
    v.coverURL = pick(object, {"coverUrl", "cover", "poster", "thumb"}, stringFlex);
    // The keys are tried in this order, so "videoPath" (kVideoKeyAlt) is used only when "videoUrl"
    // gives nothing.
    v.videoURL = pick(object, {"videoUrl", kVideoKeyAlt, "playUrl", "url"}, stringFlex);
    v.nick = pick(object, {"nick", "creatorName"}, stringFlex);
    v.uid = pick(object, {"uid", "creatorId", "userId"}, int64);
    // Absent counts become 0 rather than staying unknown.
    v.likeCount = pick(object, {kLikeCountKey}, int64).value_or(0);
    v.commentCount = pick(object, {"commentCount"}, int64).value_or(0);
    // A favourite mark is a Boolean or 1/0, never a text.
    v.favorited = booleanValue(object.value(QLatin1StringView("favorited"))).value_or(false);
    v.followed = flag(object.value(QLatin1StringView("followed")));
    v.createTime = timeFlex(firstPresent(object, {"createtime", "createTime"}));
    return v;
}

size_t qHash(const ChannelVideo& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.title, v.coverURL, v.videoURL, v.nick, v.uid, v.liked,
                               v.likeCount, v.commentCount, v.favorited, v.followed, v.createTime);
}

} // namespace kivo
