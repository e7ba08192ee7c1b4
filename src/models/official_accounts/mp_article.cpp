/*
 * Reads an official-account article from a JSON object and refuses one without an id of at least 1
 * or without a title. Most fields accept alternative key names and fall back to zero, false or
 * nothing. qHash folds in all sixteen fields.
 */
#include "models/official_accounts/mp_article.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

namespace {
constexpr const char* kMediaKeyAlt = "mediaPath";
constexpr const char* kViewCountKey = "viewCount";
constexpr const char* kLikeCountKey = "likeCount";
} // namespace

std::optional<MpArticle> MpArticle::from(const QJsonObject& object) {
    const auto id = pick(object, {"id", "articleId"}, int64);
    // A missing, zero or negative id refuses the whole article.
    if (!id || *id < 1) return {};
    const auto title = pick(object, {"title"}, stringFlex);
    if (!title) return {};
    MpArticle a;
    a.id = *id;
    a.title = *title;
    a.liked = flag(object.value(QLatin1StringView("liked")));
    a.needFollow = flag(object.value(QLatin1StringView("needFollow")));
    a.mpId = pick(object, {"mpId", "mpid"}, int64);
    a.summary = pick(object, {"summary", "digest"}, stringFlex);
    a.cover = pick(object, {"cover", "coverUrl", "thumb"}, stringFlex);
    a.content = pick(object, {"content", "html"}, stringFlex);
    a.mediaURL = pick(object, {"mediaUrl", kMediaKeyAlt}, stringFlex);
    // Any integer contentType is stored as it came; only a missing one becomes kText.
    // MpArticleBodyPlan::of treats every value but kAudio, kVideo and kImage as a body.
    a.contentType = pick(object, {"contentType"}, int64).value_or(kText);
    a.viewCount = pick(object, {kViewCountKey, "readCount"}, int64).value_or(0);
    a.likeCount = pick(object, {kLikeCountKey}, int64).value_or(0);
    a.commentCount = pick(object, {"commentCount"}, int64).value_or(0);
    // The account's name and avatar may also come under the plain "name" and "avatar" keys.
    a.mpName = pick(object, {"mpName", "name"}, stringFlex);
    a.mpAvatar = pick(object, {"mpAvatar", "avatar"}, stringFlex);
    // The first of these keys present in the object is handed to timeFlex for the creation time.
    a.createTime = timeFlex(firstPresent(object, {"createtime", "createTime", "time"}));
    return a;
}

size_t qHash(const MpArticle& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.mpId, v.title, v.summary, v.cover, v.content,
                               v.mediaURL, v.contentType, v.viewCount, v.likeCount, v.commentCount,
                               v.liked, v.needFollow, v.mpName, v.mpAvatar, v.createTime);
}

} // namespace kivo
