/*
 * Backs the player sheet of one video. The video passed in is kept as it was opened, while live()
 * looks up the feed's current row with the same id, so likes and follows done through the feed
 * show up here. The constructor forwards changes in the feed's channel list as liveChanged.
 * Comments are only ever fetched as page 1, both on load and after a successful post, and busy
 * flags block repeated posts and likes while one is running.
 */
#include "services/store/channels/channel_player_state.h"

#include "config/app_config.h"
#include "network/api/api_channels.h"
#include "services/store/account_store.h"
#include "services/store/failure_of.h"
#include "services/store/feed_store.h"
#include "util/api_error.h"

namespace kivo {

ChannelPlayerState::ChannelPlayerState(FeedStore& feeds, AccountStore& account, ChannelVideo video,
                                       QObject* parent)
    : QObject(parent)
    , m_feeds(&feeds)
    , m_account(&account)
    , m_video(std::move(video)) {
    ChannelVideoListModel* list = feeds.channels();
    const qint64 id = m_video.id;
    connect(list, &QAbstractItemModel::dataChanged, this,
            [this, list, id](const QModelIndex& from, const QModelIndex& to) {
                // Checks each changed row and emits once, on the first row with this id.
                for (int row = from.row(); row <= to.row(); ++row)
                    if (list->at(row).id == id) {
                        Q_EMIT liveChanged();
                        return;
                    }
            });
    // Resets, inserts and removals are forwarded without checking whether they touch this video.
    connect(list, &QAbstractItemModel::modelReset, this, &ChannelPlayerState::liveChanged);
    connect(list, &QAbstractItemModel::rowsInserted, this, &ChannelPlayerState::liveChanged);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &ChannelPlayerState::liveChanged);
}

ChannelVideo ChannelPlayerState::live() const {
    if (m_feeds)
        if (auto listed = m_feeds->channels()->find(m_video.id)) return *listed;
    return m_video;
}

std::optional<QUrl> ChannelPlayerState::playbackURL() const {
    if (auto url = AppConfig::resolveResourceURL(live().videoURL)) return url;
    return AppConfig::resolveResourceURL(m_video.videoURL);
}

QString ChannelPlayerState::titleText() const {
    const ChannelVideo current = live();
    if (current.title && !current.title->isEmpty()) return *current.title;
    return QStringLiteral("视频播放");
}

bool ChannelPlayerState::showsFollow() const {
    const ChannelVideo current = live();
    if (!current.uid) return false;
    // When the user's own id is unknown, the button shows for any known author.
    const std::optional<qint64> me = m_account ? m_account->currentUid() : std::nullopt;
    return !me || *me != *current.uid;
}

void ChannelPlayerState::setDraft(const QString& text) {
    if (m_draft == text) return;
    m_draft = text;
    Q_EMIT draftChanged();
}

bool ChannelPlayerState::canSend() const {
    return !m_commentBusy && !m_draft.trimmed().isEmpty();
}

QCoro::Task<> ChannelPlayerState::loadComments() {
    QPointer<ChannelPlayerState> self(this);
    setCommentsLoading(true);
    QList<MomentComment> page;
    QString failure;
    try {
        // Always page 1, with kCommentPageSize (20) comments.
        page = co_await APIService::channelsCommentList(m_video.id, 1, kCommentPageSize);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (failure.isEmpty()) {
        m_comments = page;
        Q_EMIT commentsChanged();
    } else if (m_account) {
        m_account->setErrorMessage(failure);
    }
    setCommentsLoading(false);
}

QCoro::Task<> ChannelPlayerState::sendComment() {
    const QString text = m_draft.trimmed();
    // Return pressed again while a post runs would post the same text twice.
    if (text.isEmpty() || m_commentBusy) co_return;
    QPointer<ChannelPlayerState> self(this);
    // The account and the video id are copied before the await so they are still usable if the
    // sheet is destroyed during the post.
    QPointer<AccountStore> account = m_account;
    const qint64 videoId = m_video.id;
    setCommentBusy(true);
    QString failure;
    try {
        co_await APIService::channelsCommentAdd(videoId, text);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!failure.isEmpty()) {
        // The error is reported even when the sheet is already gone.
        if (account) account->setErrorMessage(failure);
        if (self) self->setCommentBusy(false);
        co_return;
    }
    if (!self) co_return;
    // The draft is cleared only after the server took the post, so a failed post keeps the text.
    setDraft(QString());
    std::optional<QList<MomentComment>> page;
    try {
        page = co_await APIService::channelsCommentList(videoId, 1, kCommentPageSize);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // A failed reload is reported, but the post still counts as done: the draft stays empty and
    // the list is unchanged.
    if (!failure.isEmpty() && account) account->setErrorMessage(failure);
    if (!self) co_return;
    if (page) {
        m_comments = *page;
        Q_EMIT commentsChanged();
    }
    setCommentBusy(false);
}

void ChannelPlayerState::like() {
    if (m_likeBusy || !m_feeds) return;
    setLikeBusy(true);
    // The values are passed as parameters of an immediately invoked coroutine rather than captured
    // by the lambda. Parameters live in the coroutine frame, while captures would live in the
    // temporary closure, which is destroyed while the coroutine is still suspended.
    [](QPointer<ChannelPlayerState> self, QPointer<FeedStore> feeds,
       ChannelVideo video) -> QCoro::Task<> {
        if (feeds) co_await feeds->toggleChannelLike(video);
        // likeBusy is cleared only if the sheet still exists.
        if (self) self->setLikeBusy(false);
    }(QPointer<ChannelPlayerState>(this), m_feeds, live());
}

void ChannelPlayerState::follow() {
    // Unlike like(), follow has no busy guard.
    if (m_feeds) m_feeds->toggleChannelFollow(live());
}

void ChannelPlayerState::setCommentsLoading(bool on) {
    if (m_commentsLoading == on) return;
    m_commentsLoading = on;
    Q_EMIT commentsLoadingChanged();
}

void ChannelPlayerState::setCommentBusy(bool on) {
    if (m_commentBusy == on) return;
    m_commentBusy = on;
    Q_EMIT commentBusyChanged();
}

void ChannelPlayerState::setLikeBusy(bool on) {
    if (m_likeBusy == on) return;
    m_likeBusy = on;
    Q_EMIT likeBusyChanged();
}

} // namespace kivo
