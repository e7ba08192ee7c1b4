// The demo world's channel routes beyond the feed: view reports, comments,
// publishing, interaction notices, and the clip every demo video plays.

#include "fakezorq/demo_clip.h"
#include "fakezorq/demo_feeds.h"
#include "fakezorq/demo_pictures.h"
#include "fakezorq/fake_zorq.h"

#include <QJsonArray>

#include <memory>

namespace fakezorq {

namespace {

// Uids that nickOfViewer names and that the seeded video comments use as authors.
constexpr qint64 kChannelsDemoUid = 10001;
constexpr qint64 kChannelsLileiUid = 10002;

// Wraps a path in the prefix and suffix, e.g. "/channels/commentList" becomes
// "/myzorq/channels/commentList.zorq_x".
QString channelRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}

// A missing or non-numeric parameter reads as 0.
qint64 channelParam(const RecordedRequest& request, const char* name) {
    return request.param(QString::fromLatin1(name)).toLongLong();
}

// Every channel route gives this reply when viewerOf finds no signed-in user: a failed envelope
// with code 1001.
Reply channelsSignedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

// Any uid other than the two demo accounts gets a nick built from its number.
QString nickOfViewer(qint64 uid) {
    if (uid == kChannelsDemoUid) return QStringLiteral("演示用户");
    if (uid == kChannelsLileiUid) return QStringLiteral("李雷");
    return QStringLiteral("用户%1").arg(uid);
}

// The clip, or the part a Range header asks for.
Reply clipReply(const RecordedRequest& request, const QByteArray& clip) {
    const QByteArray range = request.header("Range");
    // With no byte range the whole clip goes back with 200, still advertising range support.
    if (!range.startsWith("bytes="))
        return Reply::raw(200, clip, "video/x-msvideo").withHeader("Accept-Ranges", "bytes");
    const QList<QByteArray> ends = range.mid(6).split('-');
    bool ok = false;
    const qint64 first = ends.value(0).toLongLong(&ok);
    // An open end means up to the last byte.
    qint64 last = ends.value(1).isEmpty() ? clip.size() - 1 : ends.value(1).toLongLong();
    // Only the start is checked here; the end is cut to the clip's last byte further down.
    if (!ok || first < 0 || first >= clip.size())
        return Reply::raw(416, {}, "text/plain")
            .withHeader("Content-Range", "bytes */" + QByteArray::number(clip.size()));
    last = std::min<qint64>(last, clip.size() - 1);
    return Reply::raw(206, clip.mid(first, last - first + 1), "video/x-msvideo")
        .withHeader("Accept-Ranges", "bytes")
        .withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                         QByteArray::number(last) + '/' +
                                         QByteArray::number(clip.size()));
}

} // namespace

void DemoFeeds::seedChannelExtras() {
    // A few comments on the newest videos: three, two and one.
    const QStringList texts{QStringLiteral("拍得真好"), QStringLiteral("这是哪里？"),
                            QStringLiteral("期待下一条")};
    // i = 0, 1, 2 picks ids kFirstVideoId + 29, + 28 and + 27 (7029, 7028, 7027), and the inner
    // loop writes 3 - i comments whose ids come from the same m_nextCommentId counter that
    // commentAdd uses.
    for (int i = 0; i < 3; ++i) {
        const qint64 id = kFirstVideoId + kVideoCount - 1 - i;
        // Even c is written by 10002 and odd c by 10001, each with texts.at(c) and day c + 1.
        for (int c = 0; c < 3 - i; ++c)
            m_videoComments[id].append(QJsonObject{
                {"id", m_nextCommentId++},
                {"uid", c % 2 ? kChannelsDemoUid : kChannelsLileiUid},
                {"nick", c % 2 ? nickOfViewer(kChannelsDemoUid) : nickOfViewer(kChannelsLileiUid)},
                {"text", texts.at(c)},
                {"createTime", QStringLiteral("2024-06-0%1 12:00:00").arg(c + 1)}});
    }
    // Notices, newest first: follows, likes, comments, and kinds the client
    // does not know; some without a nick, a preview or a time.
    for (int i = kNoticeCount; i >= 1; --i) {
        // For example, i = 30 gives type 0, i = 25 gives 7, i = 32 gives 1 + 2 = 3 and i = 31
        // gives 2. Because i falls from 32 to 1, the ids run from 632 down to 601, so the list is
        // newest first by id, which the lastId paging in notifyList relies on.
        const int type = i % 5 == 0 ? (i % 10 == 0 ? 0 : 7) : 1 + i % 3;
        QJsonObject notice{{"id", 600 + i}, {"type", type}, {"uid", 10100 + i % 4}};
        // The nick is left out when i is a multiple of 6, the avatar when it is a multiple of 4,
        // and createTime when it is a multiple of 7.
        if (i % 6 != 0) notice.insert(QStringLiteral("nick"), QStringLiteral("访客%1").arg(i));
        if (i % 4 != 0)
            notice.insert(QStringLiteral("avatar"),
                          QStringLiteral("/demo/channels/visitor-%1.jpg").arg(i % 4));
        // Points at one of the 30 seeded videos, 7000 + i % 30.
        notice.insert(QStringLiteral("videoId"), kFirstVideoId + i % kVideoCount);
        // Only types 3 and 2 carry a preview.
        if (type == 3)
            notice.insert(QStringLiteral("preview"), QStringLiteral("评论：第 %1 条评论").arg(i));
        else if (type == 2)
            notice.insert(QStringLiteral("preview"), QStringLiteral("短视频 %1").arg(i % 30 + 1));
        // The day of the month is 1 + i % 28, padded to two digits, e.g. 06 for i = 5.
        if (i % 7 != 0)
            notice.insert(QStringLiteral("createTime"),
                          QStringLiteral("2024-06-%1 09:30").arg(1 + i % 28, 2, 10, QChar(u'0')));
        m_notices.append(notice);
    }
}

void DemoFeeds::installChannelRoutes(FakeZorq& http, const ViewerOf& viewerOf) {
    // Counts one view per call and per video, with no check for repeat viewers; viewCount reads
    // the running total.
    auto recordView = [this, viewerOf](const RecordedRequest& request) {
        if (!viewerOf(request)) return channelsSignedOut();
        const qint64 id = channelParam(request, "videoId");
        if (!video(id)) return Reply::failure(QStringLiteral("视频不存在"));
        ++m_views[id];
        return Reply::success();
    };
    http.setHandler(channelRoute("/channels/recordView"), recordView);
    // The same handler also answers on the path without the suffix.
    http.setHandler(QStringLiteral("/myzorq/channels/recordView"), recordView);

    http.setHandler(
        channelRoute("/channels/commentList"), [this, viewerOf](const RecordedRequest& request) {
            if (!viewerOf(request)) return channelsSignedOut();
            // An unknown video yields an empty list rather than a failure.
            const QList<QJsonObject> all = m_videoComments.value(channelParam(request, "videoId"));
            // Pages are 1-based: a page below 1 becomes 1 and the size is clamped to 1..100. Page
            // 2 with size 2 returns indices 2 and 3 of the oldest-first list.
            const qint64 page = std::max<qint64>(1, channelParam(request, "pageNumber"));
            const qint64 size = std::clamp<qint64>(channelParam(request, "pageSize"), 1, 100);
            QJsonArray list;
            for (qint64 i = (page - 1) * size; i < all.size() && i < page * size; ++i)
                list.append(all.at(i));
            return Reply::success(QJsonObject{{"list", list}});
        });
    http.setHandler(
        channelRoute("/channels/commentAdd"), [this, viewerOf](const RecordedRequest& request) {
            const auto viewer = viewerOf(request);
            if (!viewer) return channelsSignedOut();
            const qint64 id = channelParam(request, "videoId");
            // Text made only of whitespace counts as empty. The video is checked first, so a bad
            // id reports the missing video even when the text is empty too.
            const QString text = request.param(QStringLiteral("text")).trimmed();
            if (!video(id)) return Reply::failure(QStringLiteral("视频不存在"));
            if (text.isEmpty()) return Reply::failure(QStringLiteral("评论内容为空"));
            // Appended at the end, which keeps the list oldest first, so the new comment lands on
            // the last page.
            m_videoComments[id].append(QJsonObject{{"id", m_nextCommentId++},
                                                   {"uid", *viewer},
                                                   {"nick", nickOfViewer(*viewer)},
                                                   {"text", text},
                                                   {"createTime", QStringLiteral("刚刚")}});
            return Reply::success();
        });
    http.setHandler(channelRoute("/channels/publish"),
                    [this, viewerOf](const RecordedRequest& request) {
                        const auto viewer = viewerOf(request);
                        if (!viewer) return channelsSignedOut();
                        // The form fields are recorded before any check, so publishes() also holds
                        // requests that were refused.
                        QMap<QString, QString> fields;
                        for (const auto& [name, value] : request.formItems())
                            fields.insert(name, value);
                        m_publishes.append(fields);
                        const QString title = fields.value(QStringLiteral("title"));
                        const QString videoUrl = fields.value(QStringLiteral("videoUrl"));
                        if (title.isEmpty() || videoUrl.isEmpty())
                            return Reply::failure(QStringLiteral("标题和视频不能为空"));
                        Video published;
                        // Published ids start at kFirstVideoId + 1000 and climb by one.
                        published.id = m_nextVideoId++;
                        published.uid = *viewer;
                        published.nick = nickOfViewer(*viewer);
                        published.title = title;
                        // Always set, so a publish without coverUrl stores an empty cover that
                        // stays empty instead of falling back to the drawn cover.
                        published.coverUrl = fields.value(QStringLiteral("coverUrl"));
                        published.videoUrl = videoUrl;
                        // Prepended to keep m_videos newest first.
                        m_videos.prepend(published);
                        return Reply::success();
                    });
    http.setHandler(channelRoute("/channels/notifyList"), [this, viewerOf](
                                                              const RecordedRequest& request) {
        if (!viewerOf(request)) return channelsSignedOut();
        const QString type = request.param(QStringLiteral("type"));
        const qint64 lastId = channelParam(request, "lastId");
        QJsonArray list;
        bool more = false;
        for (const QJsonObject& notice : std::as_const(m_notices)) {
            // Kinds are compared as integers; an empty type means every kind, while "0" matches
            // only kind 0.
            if (!type.isEmpty() && notice.value(QLatin1StringView("type")).toInt() != type.toInt())
                continue;
            // A positive lastId keeps only notices with smaller ids. With no filter, the first
            // page is 632..613 with hasMore true; lastId 613 then gives 612..601, twelve notices,
            // with hasMore false.
            if (lastId > 0 && notice.value(QLatin1StringView("id")).toInteger() >= lastId) continue;
            // hasMore becomes true only once a 21st matching notice exists, so a last page holding
            // exactly 20 reports false.
            if (list.size() == kNoticePageSize) {
                more = true;
                break;
            }
            list.append(notice);
        }
        return Reply::success(QJsonObject{{"list", list}, {"hasMore", more}});
    });

    // Drawn when first asked for.
    auto clip = std::make_shared<QByteArray>();
    // The shared pointer lets every copy of this handler use one clip, which is made on the first
    // request only.
    http.setHandler(QString::fromLatin1(kClipPath), [clip](const RecordedRequest& request) {
        if (clip->isEmpty()) *clip = demoClipAvi();
        return clipReply(request, *clip);
    });
    // The four visitor avatars, index 0 to 3, match the avatar paths the seeded notices build from
    // i % 4.
    QStringList visitors;
    for (int i = 0; i < 4; ++i)
        visitors << QStringLiteral("/demo/channels/visitor-%1.jpg").arg(i);
    installDemoPictures(http, visitors);
}

int DemoFeeds::viewCount(qint64 videoId) const {
    // A video with no reported views gives 0.
    return m_views.value(videoId);
}

int DemoFeeds::videoCommentCount(qint64 videoId) const {
    // Counts both seeded and added comments, and gives 0 for a video without any.
    return int(m_videoComments.value(videoId).size());
}

} // namespace fakezorq
