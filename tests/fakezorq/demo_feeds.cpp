#include "fakezorq/demo_feeds.h"

#include "fakezorq/demo_clip.h"
#include "fakezorq/demo_pictures.h"
#include "fakezorq/fake_zorq.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace fakezorq {

namespace {

constexpr qint64 kDemoUid = 10001;
constexpr qint64 kLileiUid = 10002;

QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}

// Absent or non-numeric text reads as 0, so a missing lastId starts from the top.
qint64 number(const RecordedRequest& request, const char* name) {
    return request.param(QString::fromLatin1(name)).toLongLong();
}

// The page of `rows` (newest first) after the id `lastId` (0: from the
// top), and whether more follow.
template <class Row>
QPair<QList<Row>, bool> pageOf(const QList<Row>& rows, qint64 lastId, int pageSize) {
    QList<Row> page;
    qsizetype i = 0;
    // Skips every row whose id is at least lastId: with ids 30, 29, 28 and lastId 29 the page
    // starts at 28. This only works when rows are sorted by descending id.
    if (lastId > 0)
        while (i < rows.size() && rows.at(i).id >= lastId)
            ++i;
    for (; i < rows.size() && page.size() < pageSize; ++i)
        page.append(rows.at(i));
    // More follow exactly when the loop stopped before the end: 3 rows with pageSize 2 gives true.
    // A pageSize of 0 returns no rows yet still reports more when any remain.
    return {page, i < rows.size()};
}

Reply signedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

} // namespace

DemoFeeds::DemoFeeds() {
    // Counting i down appends the highest id first, so m_moments is newest first as pageOf needs.
    // Index 0, 3, 6, … belong to the demo user and the rest to uid 10002; i % 4 == 1 gets one
    // picture, and i % 5 == 0 starts liked by 10002.
    for (int i = kMomentCount - 1; i >= 0; --i) {
        const qint64 uid = i % 3 == 0 ? kDemoUid : kLileiUid;
        Moment m;
        m.id = kFirstMomentId + i;
        m.uid = uid;
        m.nick = uid == kDemoUid ? QStringLiteral("演示用户") : QStringLiteral("李雷");
        m.text = QStringLiteral("第 %1 条动态").arg(i + 1);
        if (i % 4 == 1) m.images = {QStringLiteral("/demo/moments/%1.jpg").arg(i)};
        // The day cycles 1 to 28, zero-padded to two digits: i = 30 gives 03.
        m.time = QStringLiteral("2024-05-%1 08:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        if (i % 5 == 0) m.likedBy.insert(kLileiUid);
        m_moments.append(m);
    }
    // The video moment drops any picture it had and gets a clip and a cover; install serves the
    // clip at this path.
    if (Moment* clip = moment(kVideoMomentId)) {
        clip->text = QStringLiteral("一段小视频 [微笑]");
        clip->images.clear();
        clip->video = QStringLiteral("/demo/moments/clip.avi");
        clip->cover = QStringLiteral("/demo/moments/clip.jpg");
    }
    // The third-newest moment gets four pictures appended to any it already had.
    if (Moment* photos = moment(kFirstMomentId + kMomentCount - 3)) {
        photos->text = QStringLiteral("周末去爬山了 [大笑]");
        for (int n = 1; n <= 4; ++n)
            photos->images << QStringLiteral("/demo/moments/hike-%1.jpg").arg(n);
    }
    // Must run after the moments exist, since it looks up the commented moment.
    seedComments();
    // Also newest first. Even indexes belong to uid 10002; odd multiples of 3 (3, 9, …) to the
    // demo user; other odd indexes (1, 5, 7, …) to kCreatorUid. Base likes cycle 0 to 6.
    for (int i = kVideoCount - 1; i >= 0; --i) {
        Video v;
        v.id = kFirstVideoId + i;
        v.uid = i % 2 == 0 ? kLileiUid : (i % 3 == 0 ? kDemoUid : kCreatorUid);
        v.nick = v.uid == kLileiUid  ? QStringLiteral("李雷")
                 : v.uid == kDemoUid ? QStringLiteral("演示用户")
                                     : QStringLiteral("韩梅梅");
        v.title = QStringLiteral("短视频 %1").arg(i + 1);
        v.baseLikes = i % 7;
        m_videos.append(v);
    }
    seedChannelExtras();
}

// Does nothing if the commented moment is not found. The ids come from m_nextCommentId, shared
// with commentAdd, so later comments keep counting up; the second comment is a reply and the third
// carries two pictures that install serves.
void DemoFeeds::seedComments() {
    Moment* m = moment(kCommentedMomentId);
    if (!m) return;
    m->comments.append(QJsonObject{{"id", ++m_nextCommentId},
                                   {"uid", kLileiUid},
                                   {"nick", QStringLiteral("李雷")},
                                   {"text", QStringLiteral("拍得真好 [可爱]")}});
    m->comments.append(QJsonObject{{"id", ++m_nextCommentId},
                                   {"uid", kDemoUid},
                                   {"nick", QStringLiteral("演示用户")},
                                   {"text", QStringLiteral("谢谢！")},
                                   {"replyUid", kLileiUid},
                                   {"replyNick", QStringLiteral("李雷")}});
    m->comments.append(
        QJsonObject{{"id", ++m_nextCommentId},
                    {"uid", kLileiUid},
                    {"nick", QStringLiteral("李雷")},
                    {"text", QStringLiteral("再来几张")},
                    {"images", QJsonArray{QStringLiteral("/demo/moments/comment-1.jpg"),
                                          QStringLiteral("/demo/moments/comment-2.jpg")}}});
}

// Linear search; the pointer points into m_moments, so it must not be kept across a change to that
// list.
DemoFeeds::Moment* DemoFeeds::moment(qint64 id) {
    for (Moment& m : m_moments)
        if (m.id == id) return &m;
    return nullptr;
}

DemoFeeds::Video* DemoFeeds::video(qint64 id) {
    for (Video& v : m_videos)
        if (v.id == id) return &v;
    return nullptr;
}

// likeCount is the number of distinct likers; liked tells whether this viewer is one of them.
QJsonObject DemoFeeds::momentJson(const Moment& m, qint64 viewer) const {
    QJsonArray comments;
    for (const QJsonObject& comment : m.comments)
        comments.append(comment);
    return QJsonObject{{"id", m.id},
                       {"uid", m.uid},
                       {"nick", m.nick},
                       {"text", m.text},
                       {"images", QJsonArray::fromStringList(m.images)},
                       {"videoUrl", m.video},
                       {"coverUrl", m.cover},
                       {"createTime", m.time},
                       {"likeCount", m.likedBy.size()},
                       {"liked", m.likedBy.contains(viewer)},
                       {"commentCount", m.comments.size()},
                       {"comments", comments}};
}

// A video with no cover or video url of its own falls back to /demo/channels/<id>.jpg and
// kClipPath; likes add distinct likers to baseLikes.
QJsonObject DemoFeeds::videoJson(const Video& v, qint64 viewer) const {
    return QJsonObject{
        {"id", v.id},
        {"uid", v.uid},
        {"nick", v.nick},
        {"title", v.title},
        {"coverUrl", v.coverUrl.value_or(QStringLiteral("/demo/channels/%1.jpg").arg(v.id))},
        {"videoUrl", v.videoUrl.value_or(QString::fromLatin1(kClipPath))},
        {"likeCount", v.baseLikes + v.likedBy.size()},
        {"commentCount", m_videoComments.value(v.id).size()},
        {"liked", v.likedBy.contains(viewer)},
        {"followed", m_follows.value(viewer).contains(v.uid)}};
}

void DemoFeeds::install(FakeZorq& http, ViewerOf viewerOf) {
    // Serves the whole feed (no author) and one user's feed. Rows are filtered by author and
    // visibleTo before paging, so lastId and hasMore count visible rows only. coverUrl is added
    // only when a non-empty cover is stored: the author's when one is given, else the viewer's.
    auto feed = [this, viewerOf](const RecordedRequest& request, std::optional<qint64> author) {
        const auto viewer = viewerOf(request);
        if (!viewer) return signedOut();
        QList<Moment> rows;
        for (const Moment& m : std::as_const(m_moments))
            if ((!author || m.uid == *author) && visibleTo(m, *viewer)) rows.append(m);
        const auto [page, more] =
            pageOf(rows, number(request, "lastId"), int(number(request, "pageSize")));
        QJsonArray list;
        for (const Moment& m : page)
            list.append(momentJson(m, *viewer));
        QJsonObject data{{"list", list}, {"hasMore", more}};
        const QString cover = m_covers.value(author.value_or(*viewer));
        if (!cover.isEmpty()) data.insert(QStringLiteral("coverUrl"), cover);
        return Reply::success(data);
    };
    http.setHandler(route("/moments/feed"),
                    [feed](const RecordedRequest& request) { return feed(request, std::nullopt); });
    http.setHandler(route("/moments/userFeed"), [feed](const RecordedRequest& request) {
        return feed(request, number(request, "uid"));
    });
    // The moment is looked up before the viewer is checked, but signed-out is answered first, so a
    // signed-out request never sees the not-found failure.
    http.setHandler(route("/moments/detail"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        const Moment* m = moment(number(request, "momentId"));
        if (!viewer) return signedOut();
        if (!m) return Reply::failure(QStringLiteral("动态不存在"));
        return Reply::success(momentJson(*m, *viewer));
    });
    http.setHandler(route("/moments/like"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        Moment* m = moment(number(request, "momentId"));
        if (!viewer) return signedOut();
        if (!m) return Reply::failure(QStringLiteral("动态不存在"));
        // Toggles: remove returns false when the viewer had not liked, and the like is then added;
        // a second call takes it away.
        if (!m->likedBy.remove(*viewer)) m->likedBy.insert(*viewer);
        return Reply::success();
    });
    http.setHandler(route("/moments/commentAdd"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        Moment* m = moment(number(request, "momentId"));
        if (!viewer) return signedOut();
        if (!m) return Reply::failure(QStringLiteral("动态不存在"));
        // The nick follows the uid: any viewer other than the demo user gets the other account's
        // nick.
        QJsonObject comment{
            {"id", ++m_nextCommentId},
            {"uid", *viewer},
            {"nick", *viewer == kDemoUid ? QStringLiteral("演示用户") : QStringLiteral("李雷")},
            {"text", request.param(QStringLiteral("text"))}};
        // Reply fields are added only when sent non-empty; replyUid is stored as a number.
        const QString replyUid = request.param(QStringLiteral("replyUid"));
        if (!replyUid.isEmpty()) comment.insert(QStringLiteral("replyUid"), replyUid.toLongLong());
        const QString replyNick = request.param(QStringLiteral("replyNick"));
        if (!replyNick.isEmpty()) comment.insert(QStringLiteral("replyNick"), replyNick);
        // The pictures come as the text of a JSON array.
        const QString images = request.param(QStringLiteral("images"));
        // Text that is not a JSON array stores an empty array.
        if (!images.isEmpty())
            comment.insert(QStringLiteral("images"),
                           QJsonDocument::fromJson(images.toUtf8()).array());
        m->comments.append(comment);
        return Reply::success();
    });
    // Only the author may delete; a moment of another user is refused and left in place.
    http.setHandler(route("/moments/del"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return signedOut();
        const qint64 id = number(request, "momentId");
        for (qsizetype i = 0; i < m_moments.size(); ++i) {
            if (m_moments.at(i).id != id) continue;
            if (m_moments.at(i).uid != *viewer) return Reply::failure(QStringLiteral("无权删除"));
            m_moments.removeAt(i);
            return Reply::success();
        }
        return Reply::failure(QStringLiteral("动态不存在"));
    });
    // Stores whatever coverUrl was sent, even an empty one, which the feed then treats as having
    // no cover.
    http.setHandler(route("/moments/setCover"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return signedOut();
        m_covers.insert(*viewer, request.param(QStringLiteral("coverUrl")));
        return Reply::success();
    });

    http.setHandler(route("/channels/feed"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return signedOut();
        // Feed type 1 is the videos of followed authors; every other type is
        // the whole feed.
        const bool following = number(request, "feedType") == 1;
        // Filtering before paging means pages and hasMore in the following feed count followed
        // authors' videos only.
        QList<Video> rows;
        for (const Video& v : std::as_const(m_videos))
            if (!following || m_follows.value(*viewer).contains(v.uid)) rows.append(v);
        const auto [page, more] =
            pageOf(rows, number(request, "lastId"), int(number(request, "pageSize")));
        QJsonArray list;
        for (const Video& v : page)
            list.append(videoJson(v, *viewer));
        return Reply::success(QJsonObject{{"list", list}, {"hasMore", more}});
    });
    // Registered under both the suffixed and the plain path, so either one toggles the same like
    // state.
    auto like = [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        Video* v = video(number(request, "videoId"));
        if (!viewer) return signedOut();
        if (!v) return Reply::failure(QStringLiteral("视频不存在"));
        if (!v->likedBy.remove(*viewer)) v->likedBy.insert(*viewer);
        return Reply::success();
    };
    http.setHandler(route("/channels/like"), like);
    http.setHandler(QStringLiteral("/myzorq/channels/like"), like);
    // Toggles following and answers the new state; the followed uid is not checked, so any number,
    // even the viewer's own, is accepted.
    http.setHandler(route("/channels/follow"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return signedOut();
        const qint64 author = number(request, "followUid");
        QSet<qint64>& follows = m_follows[*viewer];
        const bool now = !follows.contains(author);
        if (now)
            follows.insert(author);
        else
            follows.remove(author);
        return Reply::success(QJsonObject{{"followed", now}});
    });
    // A user's channel card and videos, for the profile sheet. The flags
    // come as the server mixes them: a Boolean, a number and a text.
    http.setHandler(
        route("/channels/userProfile"), [this, viewerOf](const RecordedRequest& request) {
            // hasChannel is true when any video belongs to the target uid; canView and
            // showOnProfile never change.
            if (!viewerOf(request)) return signedOut();
            const qint64 author = number(request, "targetUid");
            bool hasChannel = false;
            for (const Video& v : std::as_const(m_videos))
                hasChannel = hasChannel || v.uid == author;
            return Reply::success(
                QJsonObject{{"hasChannel", hasChannel}, {"canView", 1}, {"showOnProfile", "1"}});
        });
    http.setHandler(
        route("/channels/userVideos"), [this, viewerOf](const RecordedRequest& request) {
            // Pages the target's videos only; a uid with none gets an empty list and hasMore
            // false.
            const auto viewer = viewerOf(request);
            if (!viewer) return signedOut();
            const qint64 author = number(request, "targetUid");
            QList<Video> rows;
            for (const Video& v : std::as_const(m_videos))
                if (v.uid == author) rows.append(v);
            const auto [page, more] =
                pageOf(rows, number(request, "lastId"), int(number(request, "pageSize")));
            QJsonArray list;
            for (const Video& v : page)
                list.append(videoJson(v, *viewer));
            return Reply::success(QJsonObject{{"list", list}, {"hasMore", more}});
        });
    installChannelRoutes(http, viewerOf);
    installMomentPublishRoutes(http, viewerOf);
    // Gathers every picture path the seeded data names (moment pictures, covers, comment pictures
    // and one cover per video) so installDemoPictures can serve them.
    QStringList pictures;
    for (const Moment& m : std::as_const(m_moments)) {
        pictures << m.images;
        if (!m.cover.isEmpty()) pictures << m.cover;
        for (const QJsonObject& comment : m.comments)
            for (const QJsonValue& path : comment.value(QStringLiteral("images")).toArray())
                pictures << path.toString();
    }
    for (const Video& v : std::as_const(m_videos))
        pictures << QStringLiteral("/demo/channels/%1.jpg").arg(v.id);
    installDemoPictures(http, pictures);
    // The video moment's clip, drawn when first asked for.
    auto clip = std::make_shared<std::optional<Reply>>();
    for (const Moment& m : std::as_const(m_moments)) {
        if (m.video.isEmpty()) continue;
        // The clip is routed at the moment's own path, with no /myzorq prefix.
        http.setHandler(m.video, [clip](const RecordedRequest&) {
            if (!*clip) *clip = Reply::raw(200, demoClipAvi(), "video/x-msvideo");
            return **clip;
        });
    }
}

// -1 for an unknown moment, so a test can tell a deleted moment from one with no comments.
int DemoFeeds::commentCount(qint64 momentId) const {
    for (const Moment& m : m_moments)
        if (m.id == momentId) return int(m.comments.size());
    return -1;
}

// An unknown moment also gives false.
bool DemoFeeds::momentLikedBy(qint64 momentId, qint64 uid) const {
    for (const Moment& m : m_moments)
        if (m.id == momentId) return m.likedBy.contains(uid);
    return false;
}

bool DemoFeeds::follows(qint64 viewer, qint64 author) const {
    return m_follows.value(viewer).contains(author);
}

bool DemoFeeds::hasMoment(qint64 momentId) const {
    for (const Moment& m : m_moments)
        if (m.id == momentId) return true;
    return false;
}

// An empty string when the viewer never set a cover.
QString DemoFeeds::cover(qint64 viewer) const {
    return m_covers.value(viewer);
}

} // namespace fakezorq
