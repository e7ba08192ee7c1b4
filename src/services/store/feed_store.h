#pragma once

// The feeds: moments (paging with its throttle, the focus on one user, the
// cover, likes and comments) and channels (paging by feed type, likes and
// follows).

#include "models/channels/channel_video.h"
#include "models/moments/moment_item.h"
#include "services/store/app_state_options.h"
#include "services/store/lists/channel_video_list_model.h"
#include "services/store/lists/moment_list_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivo {

class AccountStore;
class Navigation;
// --- Channels: sheet scopes ---
class ChannelNotifyState;
class ChannelPlayerState;
class ChannelPublishState;

// --- Moments: a new post ---
// One picture or video of a new post: a local file (uploaded first) or a
// server path used as it is (a sticker).
struct MomentPostMedia {
    std::optional<QString> filePath;
    std::optional<QString> remotePath;
};
struct MomentPost {
    QString text; // trimmed
    QList<MomentPostMedia> media;
    QString location; // as typed
    QSet<qint64> atUids;
    int visType = 0; // 0 public, 1 only me, 2 only these friends, 3 not these
    QSet<qint64> visUids;
};
// Where a publish has got to: uploading the file at `index` of the post's
// media, posting, or published (the server took it; the feed reloads next).
enum class MomentPublishStep { uploading, posting, published };
using MomentPublishProgress = std::function<void(MomentPublishStep step, int index)>;
// The writing assistant's text, or the failure's text.
struct MomentAssistOutcome {
    std::optional<QString> text;
    QString failure;
};

class FeedStore : public QObject {
    Q_OBJECT
    // The moments feed. The focus uid is 0 while the whole feed is shown; the
    // texts are empty when not set.
    Q_PROPERTY(kivo::MomentListModel* moments READ moments CONSTANT)
    Q_PROPERTY(QString momentsCoverURL READ momentsCoverURLText NOTIFY momentsCoverURLChanged)
    Q_PROPERTY(qint64 momentsFocusUid READ momentsFocusUidValue NOTIFY momentsFocusChanged)
    Q_PROPERTY(QString momentsFocusNick READ momentsFocusNickText NOTIFY momentsFocusChanged)
    Q_PROPERTY(QString momentsFocusAvatar READ momentsFocusAvatarText NOTIFY momentsFocusChanged)
    Q_PROPERTY(bool momentsHasMore READ momentsHasMore NOTIFY momentsHasMoreChanged)
    Q_PROPERTY(bool momentsLoading READ momentsLoading NOTIFY momentsLoadingChanged)
    // The channels feed.
    Q_PROPERTY(kivo::ChannelVideoListModel* channels READ channels CONSTANT)
    Q_PROPERTY(int channelsFeedType READ channelsFeedType NOTIFY channelsFeedTypeChanged)
    Q_PROPERTY(bool channelsHasMore READ channelsHasMore NOTIFY channelsHasMoreChanged)
    Q_PROPERTY(bool channelsLoading READ channelsLoading NOTIFY channelsLoadingChanged)

public:
    FeedStore(const AppStateOptions& options, AccountStore* account, Navigation* navigation,
              QObject* parent = nullptr);
    ~FeedStore() override;

    // --- Moments ------------------------------------------------------------------
    MomentListModel* moments() const;
    const std::optional<QString>& momentsCoverURL() const;
    QString momentsCoverURLText() const { return momentsCoverURL().value_or(QString()); }
    const std::optional<qint64>& momentsFocusUid() const;
    qint64 momentsFocusUidValue() const { return momentsFocusUid().value_or(0); }
    const std::optional<QString>& momentsFocusNick() const;
    QString momentsFocusNickText() const { return momentsFocusNick().value_or(QString()); }
    const std::optional<QString>& momentsFocusAvatar() const;
    QString momentsFocusAvatarText() const { return momentsFocusAvatar().value_or(QString()); }
    const std::optional<qint64>& momentsLastId() const;
    bool momentsHasMore() const;
    bool momentsLoading() const;

    // Focuses the feed on one user and opens the moments tab; loads nothing.
    void openUserMoments(qint64 uid, std::optional<QString> nick, std::optional<QString> avatar);
    void clearMomentsFocus();
    // The first page (reset) or the next one; a reset within 300 s of the
    // last one for the same focus is skipped unless forced.
    QCoro::Task<> refreshMoments(bool reset, bool force);
    QCoro::Task<> loadMoreMoments();
    QCoro::Task<> setMomentsCover(QString remotePath);
    // Only the post's id is used: the listed post is flipped at once and put
    // back when the server refuses.
    QCoro::Task<> toggleMomentLike(MomentItem item);
    // Whether the server took the comment; a refusal is also reported
    // through the error message.
    QCoro::Task<bool> commentMoment(qint64 id, QString text, QStringList images,
                                    std::optional<qint64> replyUid,
                                    std::optional<QString> replyNick);

    // --- Moments: posts and media -------------------------------------------------
    // Deletes a post on the server, then takes every row with its id out of
    // the list and shows "已删除"; a refusal goes to the error message. A
    // second delete of the same post while the first runs is ignored.
    QCoro::Task<> deleteMoment(MomentItem item);
    bool isDeletingMoment(qint64 id) const;
    // Uploads one local file for a moment, a comment or the cover, streamed
    // from the disk, and gives the server's address for it. Throws what the
    // upload throws.
    QCoro::Task<QString> uploadMomentFile(QString path);

    // --- Moments: publishing and the writing assistant ----------------------------
    // Publishes a post: its local files are checked and uploaded one after
    // another, streamed from the disk (a file that can no longer be opened
    // fails with "无法读取所选文件"), then the post goes out; once the server
    // took it the feed reloads from the top. Nothing is kept between tries:
    // after a failure every file is uploaded again. Gives the failure's text
    // (empty on success), also put into the error message. Goes on to its
    // end when whoever started it goes away.
    QCoro::Task<QString> publishMoment(MomentPost post, MomentPublishProgress progress = {});
    // Asks the writing assistant for a post's text: a fresh one for a blank
    // draft, else the draft (trimmed) polished. `theme` goes as typed, with
    // the signed-in user's name. A failure also goes to the error message.
    QCoro::Task<MomentAssistOutcome> runMomentsAIAssist(QString draft, QString theme);

    // --- Channels -----------------------------------------------------------------
    ChannelVideoListModel* channels() const;
    int channelsFeedType() const;
    const std::optional<qint64>& channelsLastId() const;
    bool channelsHasMore() const;
    bool channelsLoading() const;

    QCoro::Task<> refreshChannels(bool reset, bool force);
    QCoro::Task<> setChannelsFeedType(int feedType);
    QCoro::Task<> loadMoreChannels();
    // Only the video's id is used to find its row.
    QCoro::Task<> toggleChannelLike(ChannelVideo video);
    // Follows or unfollows the video's author on every listed video of theirs.
    QCoro::Task<> toggleChannelFollow(ChannelVideo video);
    // Reports one showing of a video; the answer and any failure are dropped.
    QCoro::Task<> recordChannelView(qint64 videoId);
    // The scopes of the channels tab's sheets, each owned by `owner` (the
    // sheet). A publish scope whose sheet closes mid-publish lives on until
    // the publish ends.
    ChannelPlayerState* makeChannelPlayer(const ChannelVideo& video, QObject* owner);
    ChannelPublishState* makeChannelPublish(QObject* owner);
    ChannelNotifyState* makeChannelNotify(QObject* owner);

    // Routed by AppState at sign-out: both feeds empty, and a page still on
    // its way is dropped.
    void signOut();

Q_SIGNALS:
    void momentsCoverURLChanged();
    void momentsFocusChanged();
    void momentsHasMoreChanged();
    void momentsLoadingChanged();
    void channelsFeedTypeChanged();
    void channelsHasMoreChanged();
    void channelsLoadingChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
