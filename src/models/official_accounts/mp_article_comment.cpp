/*
 * Builds an article comment from a JSON object, rejecting any without a positive id. Hashes a
 * comment over every field that operator== compares, so equal comments hash alike.
 */
#include "models/official_accounts/mp_article_comment.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<MpArticleComment> MpArticleComment::from(const QJsonObject& object) {
    const auto id = pick(object, {"id", "commentId"}, int64);
    // An id that cannot be read, or one of 0 or below, yields nothing; for example -3 is rejected.
    if (!id || *id < 1) return {};
    MpArticleComment c;
    c.id = *id;
    c.liked = flag(object.value(QLatin1StringView("liked")));
    c.uid = pick(object, {"uid"}, int64);
    c.nick = pick(object, {"nick"}, stringFlex);
    c.text = pick(object, {"text", "content"}, stringFlex);
    c.likeCount = pick(object, {"likeCount"}, int64).value_or(0);
    c.createTime = timeFlex(firstPresent(object, {"createtime", "createTime"}));
    return c;
}

size_t qHash(const MpArticleComment& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.uid, v.nick, v.text, v.likeCount, v.liked,
                               v.createTime);
}

} // namespace kivo
