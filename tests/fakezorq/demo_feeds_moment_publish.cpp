// The demo world's moment publishing and the writing assistant: a new post
// tops the feed of everyone its rule lets see it, with its pictures; the
// assistant answers a canned text for each kind of instruction.

#include "fakezorq/demo_feeds.h"
#include "fakezorq/fake_zorq.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace fakezorq {

namespace {

// The two uids that nickOfAuthor names with fixed nicks.
constexpr qint64 kPublishDemoUid = 10001;
constexpr qint64 kPublishLileiUid = 10002;

QString publishRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}

Reply publishSignedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

QString nickOfAuthor(qint64 uid) {
    if (uid == kPublishDemoUid) return QStringLiteral("演示用户");
    if (uid == kPublishLileiUid) return QStringLiteral("李雷");
    return QStringLiteral("用户%1").arg(uid);
}

// Parses comma-separated uids and skips empty parts, so "10002,,10003" gives {10002, 10003}; an
// empty text gives an empty set.
QSet<qint64> idSet(const QString& text) {
    QSet<qint64> out;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        out.insert(part.toLongLong());
    return out;
}

// The suffix test ignores case, so "CLIP.MP4" counts as a video.
bool isVideoPath(const QString& path) {
    static const QStringList kinds{".mp4", ".mov", ".m4v", ".avi", ".mkv", ".webm"};
    for (const QString& kind : kinds)
        if (path.endsWith(kind, Qt::CaseInsensitive)) return true;
    return false;
}

// The assistant's polish of a draft, or a fresh text, set where the user is.
QString assistantText(const QString& instruction, const QString& theme) {
    const QString place = theme.trimmed();
    const qsizetype newline = instruction.indexOf(u'\n');
    // A polish request is an instruction that begins with "请润色" and contains a newline. Everything
    // after the first newline is the draft, and a fixed sentence is appended to it.
    if (instruction.startsWith(QStringLiteral("请润色")) && newline >= 0) {
        const QString draft = instruction.mid(newline + 1);
        return draft + QStringLiteral("。今天的风刚刚好，心情也跟着明亮起来。");
    }
    // Otherwise a trimmed, non-empty theme goes into a place sentence; a blank theme gives the
    // fixed default.
    if (!place.isEmpty())
        return QStringLiteral("在%1走走停停，阳光正好，随手记下这一刻。").arg(place);
    return QStringLiteral("周末的阳光刚刚好，出门走走，心情也跟着明亮起来。");
}

} // namespace

bool DemoFeeds::visibleTo(const Moment& moment, qint64 viewer) {
    // Authors always see their own posts, whatever the visType.
    if (moment.uid == viewer) return true;
    switch (moment.visType) {
    case 1:
        return false;
    case 2:
        return moment.visUids.contains(viewer);
    case 3:
        return !moment.visUids.contains(viewer);
    // 0, and any value other than 1 to 3, makes the post visible to everyone.
    default:
        return true;
    }
}

void DemoFeeds::installMomentPublishRoutes(FakeZorq& http, const ViewerOf& viewerOf) {
    http.setHandler(
        publishRoute("/moments/publish"), [this, viewerOf](const RecordedRequest& request) {
            const auto viewer = viewerOf(request);
            if (!viewer) return publishSignedOut();
            QMap<QString, QString> fields;
            for (const auto& [name, value] : request.formItems())
                fields.insert(name, value);
            // Every form taken is recorded, oldest first, for momentPublishes().
            m_momentPublishes.append(fields);
            Moment m;
            // The id is pre-incremented, so the first published moment gets kFirstMomentId + 10001
            // = 10901.
            m.id = ++m_nextMomentId;
            m.uid = *viewer;
            m.nick = nickOfAuthor(*viewer);
            m.text = fields.value(QStringLiteral("text"));
            // A missing or invalid JSON text gives an empty array, and the post then has no media.
            const QJsonArray images =
                QJsonDocument::fromJson(fields.value(QStringLiteral("images")).toUtf8()).array();
            // A video goes in the same list; the demo shows it as the post's
            // video.
            for (const QJsonValue& image : images) {
                const QString path = image.toString();
                if (path.isEmpty()) continue;
                // When several video paths are sent, the last one wins.
                if (isVideoPath(path))
                    m.video = path;
                else
                    m.images.append(path);
            }
            // A post with a video keeps no pictures.
            if (!m.video.isEmpty()) m.images.clear();
            const QString location = fields.value(QStringLiteral("location"));
            // The location is appended to the text, so text "hi" with location "X" becomes "hi ——
            // X".
            if (!location.isEmpty()) m.text += QStringLiteral(" —— ") + location;
            m.time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // A missing visType reads as 0, which makes the post public.
            m.visType = fields.value(QStringLiteral("visType")).toInt();
            m.visUids = idSet(fields.value(QStringLiteral("visUids")));
            // Prepending keeps m_moments newest first, so the new post tops the feed of every
            // viewer that visibleTo admits.
            m_moments.prepend(m);
            return Reply::success(QJsonObject{{"id", m.id}});
        });
    http.setHandler(
        publishRoute("/assistant/moments-reply"), [viewerOf](const RecordedRequest& request) {
            if (!viewerOf(request)) return publishSignedOut();
            return Reply::success(
                QJsonObject{{"text", assistantText(request.param(QStringLiteral("instruction")),
                                                   request.param(QStringLiteral("theme")))}});
        });
}

} // namespace fakezorq
