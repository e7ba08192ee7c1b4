#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace fakezorq {

class FakeZorq;
struct RecordedRequest;

// The moments and channels of the demo world: posts of the demo accounts
// with likes and comments, and short videos of three authors, paged newest
// first by "lastId" as the server does. Likes, comments, follows and the
// feed cover are remembered per signed-in viewer.
class DemoFeeds {
public:
    using ViewerOf = std::function<std::optional<qint64>(const RecordedRequest&)>;

    static constexpr qint64 kFirstMomentId = 900;
    static constexpr int kMomentCount = 45;
    static constexpr qint64 kFirstVideoId = 7000;
    static constexpr int kVideoCount = 30;
    // A third author who is no demo account.
    static constexpr qint64 kCreatorUid = 10003;

    DemoFeeds();

    // Routes the moments and channels paths on the server.
    void install(FakeZorq& http, ViewerOf viewerOf);

    // The short clip every demo video plays, drawn by the server.
    static constexpr const char* kClipPath = "/demo/channels/clip.avi";
    // Interaction notices of the demo account: every kind, over two pages.
    static constexpr int kNoticeCount = 32;
    static constexpr int kNoticePageSize = 20;

    // Test hooks: the server's own state.
    int commentCount(qint64 momentId) const;
    bool momentLikedBy(qint64 momentId, qint64 uid) const;
    bool follows(qint64 viewer, qint64 author) const;
    QString cover(qint64 viewer) const;
    bool hasMoment(qint64 momentId) const;
    // The demo's moment with a video, and the comments seeded on the first
    // post.
    static constexpr qint64 kVideoMomentId = kFirstMomentId + kMomentCount - 2;
    static constexpr qint64 kCommentedMomentId = kFirstMomentId + kMomentCount - 3;
    // Views reported for a video.
    int viewCount(qint64 videoId) const;
    int videoCommentCount(qint64 videoId) const;
    // The fields of the publish requests taken, oldest first.
    const QList<QMap<QString, QString>>& publishes() const { return m_publishes; }
    // The fields of the moment posts taken, oldest first.
    const QList<QMap<QString, QString>>& momentPublishes() const { return m_momentPublishes; }

private:
    struct Moment {
        qint64 id = 0;
        qint64 uid = 0;
        QString nick;
        QString text;
        QStringList images;
        QString video;
        QString cover; // the video's cover
        QString time;
        QSet<qint64> likedBy;
        QList<QJsonObject> comments;
        int visType = 0; // as published: 1 only the author, 2 only visUids, 3 not them
        QSet<qint64> visUids;
    };
    struct Video {
        qint64 id = 0;
        qint64 uid = 0;
        QString nick;
        QString title;
        qint64 baseLikes = 0;
        QSet<qint64> likedBy;
        // Given by a publish (an empty cover stays empty); unset: the drawn
        // cover of its id and the demo clip.
        std::optional<QString> coverUrl;
        std::optional<QString> videoUrl;
    };

    QJsonObject momentJson(const Moment& moment, qint64 viewer) const;
    QJsonObject videoJson(const Video& video, qint64 viewer) const;
    Moment* moment(qint64 id);
    void seedComments();
    Video* video(qint64 id);
    // The player's routes: views, comments, publishing, notices and the clip
    // (demo_feeds_channels.cpp).
    void installChannelRoutes(FakeZorq& http, const ViewerOf& viewerOf);
    // Publishing a moment and the writing assistant
    // (demo_feeds_moment_publish.cpp).
    void installMomentPublishRoutes(FakeZorq& http, const ViewerOf& viewerOf);
    static bool visibleTo(const Moment& moment, qint64 viewer);
    void seedChannelExtras();

    QList<Moment> m_moments; // newest first
    QList<Video> m_videos;   // newest first
    QHash<qint64, QSet<qint64>> m_follows;
    QHash<qint64, QString> m_covers;
    qint64 m_nextCommentId = 50000;
    QHash<qint64, int> m_views;
    QHash<qint64, QList<QJsonObject>> m_videoComments; // oldest first
    QList<QJsonObject> m_notices;                      // newest first
    QList<QMap<QString, QString>> m_publishes;
    QList<QMap<QString, QString>> m_momentPublishes;
    qint64 m_nextMomentId = kFirstMomentId + 10000;
    qint64 m_nextVideoId = kFirstVideoId + 1000;
};

} // namespace fakezorq
