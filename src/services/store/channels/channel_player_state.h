#pragma once

// The player sheet of one short video: the video as opened and its live copy
// in the feed, the first page of its comments with the comment input, and
// likes and follows through the feed. Main thread only.

#include "models/channels/channel_video.h"
#include "models/moments/moment_comment.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class AccountStore;
class FeedStore;

class ChannelPlayerState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool commentsLoading READ commentsLoading NOTIFY commentsLoadingChanged)
    Q_PROPERTY(bool commentBusy READ commentBusy NOTIFY commentBusyChanged)
    Q_PROPERTY(bool likeBusy READ likeBusy NOTIFY likeBusyChanged)

public:
    static constexpr int kCommentPageSize = 20;

    ChannelPlayerState(FeedStore& feeds, AccountStore& account, ChannelVideo video,
                       QObject* parent);

    // The video as it was when the sheet opened.
    const ChannelVideo& video() const { return m_video; }
    // The feed's row of the same id, else the video as opened.
    ChannelVideo live() const;
    // The live copy's address, else the opened one's; nothing when neither
    // resolves.
    std::optional<QUrl> playbackURL() const;
    // The title line: the live title, or "视频播放" when it has none.
    QString titleText() const;
    // A follow button shows for an author who is known and not the user.
    bool showsFollow() const;

    const QList<MomentComment>& comments() const { return m_comments; }
    bool commentsLoading() const { return m_commentsLoading; }
    bool commentBusy() const { return m_commentBusy; }
    bool likeBusy() const { return m_likeBusy; }
    QString draft() const { return m_draft; }
    void setDraft(const QString& text);
    // The send button's state: a non-blank input and no post under way.
    bool canSend() const;

    // Page 1 of the comments; a failure keeps the list and is reported.
    QCoro::Task<> loadComments();
    // Posts the trimmed input, empties it once the server took it, and loads
    // page 1 again. Nothing while a post runs or for a blank input.
    QCoro::Task<> sendComment();
    // Likes or unlikes the live copy; ignored while a like from here runs.
    void like();
    // Follows or unfollows the live copy's author.
    void follow();

Q_SIGNALS:
    // The feed's copy of the video changed (a like, a follow, a reload).
    void liveChanged();
    void commentsChanged();
    void commentsLoadingChanged();
    void commentBusyChanged();
    void likeBusyChanged();
    void draftChanged();

private:
    void setCommentsLoading(bool on);
    void setCommentBusy(bool on);
    void setLikeBusy(bool on);

    QPointer<FeedStore> m_feeds;
    QPointer<AccountStore> m_account;
    ChannelVideo m_video;
    QList<MomentComment> m_comments;
    QString m_draft;
    bool m_commentsLoading = false;
    bool m_commentBusy = false;
    bool m_likeBusy = false;
};

} // namespace kivo
