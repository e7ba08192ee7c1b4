#pragma once

#include "models/moments/moment_item.h"
#include "network/api_client.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

struct MomentFeedPage {
    QList<MomentItem> items;
    bool hasMore = false;
    // The feed's cover image as the server stores it (a path or a URL).
    std::optional<QString> coverUrl;
};

// The posts are read for the signed-in user `currentUid` (nothing when no one
// is signed in): whether they liked a post, whether it is their own.

// The friends' feed, each post once. `lastId` pages on when above 0.
QCoro::Task<MomentFeedPage> momentsFeed(std::optional<qint64> lastId, int pageSize,
                                        std::optional<qint64> currentUid);
// One user's posts.
QCoro::Task<MomentFeedPage> momentsUserFeed(qint64 uid, std::optional<qint64> lastId, int pageSize,
                                            std::optional<qint64> currentUid);
// One post; throws the server error "动态不存在" when the answer holds none.
QCoro::Task<MomentItem> momentsDetail(qint64 id, std::optional<qint64> currentUid);
// The same request likes and unlikes.
QCoro::Task<> momentsLike(qint64 id);
QCoro::Task<> momentsComment(qint64 id, QString text, QStringList images,
                             std::optional<qint64> replyUid, std::optional<QString> replyNick);
QCoro::Task<> momentsDelete(qint64 id);
QCoro::Task<> momentsSetCover(QString coverUrl);

// A new post. "text" always goes, "images" always as a JSON array text ("[]"
// when empty, each "/" written "\/"); the location only when it is not
// blank (trimmed), the mentioned ids when there are any, the visibility rule
// when it is not public and its friends only for rules 2 and 3. Ids go
// sorted ascending.
struct MomentPublishFields {
    QString text;
    QStringList images; // server paths, in the order shown
    QString location;   // as typed
    QList<qint64> atUids;
    int visType = 0; // 0 public, 1 only me, 2 only these friends, 3 not these
    QList<qint64> visUids;
};
QCoro::Task<> momentsPublish(MomentPublishFields fields);

// Uploads one photo or video (bytes, or a file streamed from disk) and gives
// the server's address for it, unchanged.
QCoro::Task<QString> uploadMomentMedia(UploadSource data, QString fileName);

} // namespace kivo::APIService
