/*
 * Reads one comment from an object with alternative key spellings, resolves its attached media
 * into URLs, and hashes all fields. The media list comes from the shared moment media parser, so
 * comments accept the same array and text forms as posts.
 */
#include "models/moments/moment_comment.h"

#include "config/app_config.h"
#include "json/json_readers.h"
#include "models/moments/moment_media_paths.h"
#include "json/record_hash.h"

namespace kivo {

QList<QUrl> MomentComment::imageURLs() const {
    QList<QUrl> urls;
    for (const QString& path : imagePaths)
        if (auto url = AppConfig::resolveResourceURL(path)) urls.append(*url);
    return urls;
}

std::optional<MomentComment> MomentComment::from(const QJsonObject& object) {
    const auto id = pick(object, {"id", "commentId"}, int64);
    // An id of 0 counts as no id. Callers that skip empty results, such as the moment comment
    // list, therefore drop such a comment.
    if (!id || *id == 0) return {};
    MomentComment c;
    c.id = *id;
    c.uid = pick(object, {"uid", "userId"}, int64);
    c.nick = pick(object, {"nick", "username"}, stringFlex);
    c.text = pick(object, {"text", "content"}, stringFlex);
    c.imagePaths = parseMomentMediaPaths(firstPresent(object, {"images", "imgs"}));
    c.createTime = timeFlex(firstPresent(object, {"createtime", "createTime", "time"}));
    c.replyUid = pick(object, {"replyUid"}, int64);
    c.replyNick = pick(object, {"replyNick"}, stringFlex);
    return c;
}

size_t qHash(const MomentComment& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.uid, v.nick, v.text, v.imagePaths, v.createTime,
                               v.replyUid, v.replyNick);
}

} // namespace kivo
