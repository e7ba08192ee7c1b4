/*
 * Reads one post of the moments feed and tolerates several key spellings and shapes. Likes may be
 * a list or a count. Liked may be a flag or worked out from the likers. Media may be any form the
 * media parser takes. Comments go through MomentComment::from, and those that fail are skipped.
 * Photos and videos share one path list; the accessors split it by extension and resolve paths
 * through AppConfig.
 */
#include "models/moments/moment_item.h"

#include "config/app_config.h"
#include "json/json_readers.h"
#include "json/record_hash.h"
#include "models/moments/moment_media_paths.h"

#include <QJsonArray>

namespace kivo {

namespace {

// Some answers carry the video under this key instead of "videoUrl".
constexpr const char* kVideoKeyAlt = "video";

// "likes" is either the list of likers or their number.
std::optional<qint64> likeCountOf(const QJsonObject& object) {
    // An explicit likeCount wins. Otherwise a likes array gives its length (three likers give 3),
    // and any other likes value is read as an integer.
    if (auto count = int64(object.value(QLatin1StringView("likeCount")))) return count;
    const QJsonValue likes = object.value(QLatin1StringView("likes"));
    if (likes.isArray()) return likes.toArray().size();
    return int64(likes);
}

bool likedBy(const QJsonValue& likes, std::optional<qint64> me) {
    if (!likes.isArray()) return false;
    const QJsonArray array = likes.toArray();
    // Every element must be an object before any uid is compared. A single bare id in the list
    // makes the post count as not liked.
    if (array.isEmpty()) return false;
    for (const QJsonValue& element : array)
        if (!element.isObject()) return false;
    if (!me) return false;
    for (const QJsonValue& element : array)
        if (int64(element.toObject().value(QLatin1StringView("uid"))) == me) return true;
    return false;
}

bool likedOf(const QJsonObject& object, std::optional<qint64> viewerId) {
    const QJsonValue liked = object.value(QLatin1StringView("liked"));
    // A boolean is tried first, then an integer, then text. So "yes", "TRUE" and 1 all mean liked.
    // The likers decide only when liked reads as none of these.
    if (const auto b = booleanValue(liked)) return *b;
    if (const auto n = int64(liked)) return *n == 1;
    if (const auto text = stringFlex(liked)) {
        const QString lower = text->toLower();
        return lower == u"1" || lower == u"true" || lower == u"yes";
    }
    return likedBy(object.value(QLatin1StringView("likes")), viewerId);
}

QList<MomentComment> commentsOf(const QJsonValue& value) {
    QList<MomentComment> comments;
    if (!value.isArray()) return comments;
    for (const QJsonValue& element : value.toArray()) {
        // Non-object elements and comments without a usable id are left out, so the list can be
        // shorter than the array.
        if (!element.isObject()) continue;
        if (auto comment = MomentComment::from(element.toObject())) comments.append(*comment);
    }
    return comments;
}

std::optional<QString> firstVideoPath(const QStringList& paths) {
    for (const QString& path : paths)
        if (isMomentVideoPath(path)) return path;
    return {};
}

} // namespace

QStringList MomentItem::photoPaths() const {
    QStringList photos;
    for (const QString& path : imagePaths)
        if (!isMomentVideoPath(path)) photos.append(path);
    return photos;
}

QList<QUrl> MomentItem::imageURLs() const {
    QList<QUrl> urls;
    for (const QString& path : photoPaths())
        if (auto url = AppConfig::resolveResourceURL(path)) urls.append(*url);
    return urls;
}

std::optional<QUrl> MomentItem::resolvedVideoURL() const {
    // The explicit address is tried first. When it is absent or does not resolve, the first video
    // path in the media list is used.
    if (auto url = AppConfig::resolveResourceURL(videoURL)) return url;
    if (auto path = firstVideoPath(imagePaths)) return AppConfig::resolveResourceURL(path);
    return {};
}

std::optional<MomentItem> MomentItem::from(const QJsonObject& object,
                                           std::optional<qint64> viewerId) {
    const auto id = pick(object, {"id", "momentId"}, int64);
    if (!id || *id == 0) return {};
    MomentItem m;
    m.id = *id;
    m.imagePaths =
        parseMomentMediaPaths(firstPresent(object, {"images", "imgs", "picList", "pics"}));
    m.likeCount = likeCountOf(object).value_or(0);
    m.liked = likedOf(object, viewerId);
    m.comments = commentsOf(object.value(QLatin1StringView("comments")));
    m.videoURL = pick(object, {"videoUrl", kVideoKeyAlt}, stringFlex);
    // Without a video key, a video found among the media paths fills videoURL, so readers of that
    // field still see it.
    if (!m.videoURL) m.videoURL = firstVideoPath(m.imagePaths);
    m.uid = pick(object, {"uid", "userId", "authorId"}, int64);
    m.nick = pick(object, {"nick", "username"}, stringFlex);
    m.avatar = pick(object, {"avatar", "avatarbig", "headUrl"}, stringFlex);
    m.content = pick(object, {"text", "content"}, stringFlex);
    m.msgType = pick(object, {"msgType", "type"}, int64);
    m.coverURL = pick(object, {"coverUrl", "cover", "poster"}, stringFlex);
    // A missing commentCount falls back to the number of comments delivered with the post: two
    // read comments give 2.
    m.commentCount = pick(object, {"commentCount"}, int64).value_or(m.comments.size());
    m.createTime = timeFlex(firstPresent(object, {"createtime", "createTime", "time"}));
    return m;
}

size_t qHash(const MomentItem& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.uid, v.nick, v.avatar, v.content, v.msgType,
                               v.imagePaths, v.videoURL, v.coverURL, v.likeCount, v.commentCount,
                               v.liked, v.createTime, v.comments);
}

} // namespace kivo
