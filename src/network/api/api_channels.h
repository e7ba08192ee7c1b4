#pragma once

#include "models/channels/channel_notify_item.h"
#include "models/channels/channel_video.h"
#include "models/moments/moment_comment.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

struct ChannelFeedPage {
    QList<ChannelVideo> items;
    bool hasMore = false;
};

struct ChannelUserProfile {
    bool hasChannel = false;
    bool canView = false;
    bool showOnProfile = false;
};

struct ChannelNotifyPage {
    QList<ChannelNotifyItem> items;
    bool hasMore = false;
};

// A page of the video feed, each video once. `lastId` pages on when above 0.
QCoro::Task<ChannelFeedPage> channelsFeed(std::optional<qint64> lastId, int pageSize, int feedType);
QCoro::Task<ChannelUserProfile> channelsUserProfile(qint64 uid);
QCoro::Task<QList<ChannelVideo>> channelsUserVideos(qint64 uid, std::optional<qint64> lastId,
                                                    int pageSize);
// The same request likes and unlikes.
QCoro::Task<> channelsLike(qint64 id);
QCoro::Task<> channelsRecordView(qint64 id);
// Whether the author is now followed.
QCoro::Task<bool> channelsFollow(qint64 uid);
QCoro::Task<QList<MomentComment>> channelsCommentList(qint64 videoId, int pageNumber, int pageSize);
// Posts a comment on a video; the answer carries nothing read.
QCoro::Task<> channelsCommentAdd(qint64 videoId, QString text);

// What a publish request carries: the uploaded addresses and the trimmed
// texts. The server is told the aspect ratio "1" for every video.
struct ChannelPublishFields {
    QString videoUrl;
    QString coverUrl; // empty without a cover
    QString title;
    QString text;
};
QCoro::Task<> channelsPublish(ChannelPublishFields fields);

// Interaction notices; `type` is sent whenever given, 0 included.
QCoro::Task<ChannelNotifyPage> channelsNotifyList(std::optional<int> type,
                                                  std::optional<qint64> lastId);

} // namespace kivo::APIService
