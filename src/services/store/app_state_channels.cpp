// The channels feed: paging by feed type with its throttle, likes and
// follows.

#include "services/store/app_state.h"

#include "network/api/api_channels.h"
#include "services/store/lists/channel_video_list_model.h"
#include "util/api_error.h"
#include "util/log.h"

#include <algorithm>

namespace kivo {

namespace {

// Number of videos asked for per page.
constexpr int kChannelsPageSize = 20;
// A reset refresh that is not forced is skipped while the list has videos and the last reset fetch
// is under this many seconds old. For example, 299 s after that fetch it is skipped; at 300 s it
// goes ahead.
constexpr qint64 kChannelsThrottleSeconds = 300;

} // namespace

void AppState::setChannelsLoading(bool on) {
    assign(m_channelsLoading, on, &AppState::channelsLoadingChanged);
}

void AppState::setChannelsHasMore(bool on) {
    assign(m_channelsHasMore, on, &AppState::channelsHasMoreChanged);
}

// Raw setter: it emits only on a change and does not fetch. setChannelsFeedType is the entry point
// that also reloads.
void AppState::setChannelsFeedTypeValue(int feedType) {
    if (m_channelsFeedType == feedType) return;
    m_channelsFeedType = feedType;
    Q_EMIT channelsFeedTypeChanged();
}

// Back to feed type 0 with no cursor and hasMore true. The cleared fetch time means the next reset
// is not throttled.
void AppState::resetChannels() {
    m_channels->clear();
    setChannelsFeedTypeValue(0);
    m_channelsLastId.reset();
    setChannelsHasMore(true);
    m_channelsFetchedAt.reset();
}

// Only one page is loaded at a time: a call made while loading returns at once. reset starts again
// from the first page; otherwise the next page is asked for after m_channelsLastId.
QCoro::Task<> AppState::refreshChannels(bool reset, bool force) {
    if (m_channelsLoading) co_return;
    if (reset && !force && !m_channels->isEmpty() && m_channelsFetchedAt &&
        m_channelsFetchedAt->secsTo(now()) < kChannelsThrottleSeconds)
        co_return;

    QPointer<AppState> self(this);
    setChannelsLoading(true);
    if (reset) {
        m_channelsLastId.reset();
        setChannelsHasMore(true);
    }
    const std::optional<qint64> cursor = reset ? std::nullopt : m_channelsLastId;
    // The feed type and the epoch are copied before the await so the answer can be checked against
    // what is shown when it arrives.
    const int feedType = m_channelsFeedType;
    const quint64 epoch = m_feedEpoch;
    std::optional<APIService::ChannelFeedPage> page;
    QString failure;
    try {
        page = co_await APIService::channelsFeed(cursor, kChannelsPageSize, feedType);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // Loading is cleared before the staleness check, so a dropped page does not leave the flag set
    // and block later loads.
    setChannelsLoading(false);
    // Another feed was chosen, or the user signed out, while the page was on
    // its way: its videos belong to a feed that is no longer shown.
    if (epoch != m_feedEpoch || feedType != m_channelsFeedType) {
        logLine(QStringLiteral("[channels] drop page of feedType=") + QString::number(feedType));
        co_return;
    }
    if (!page) {
        logLine(QStringLiteral("[channels] ") + failure);
        setErrorMessage(QStringLiteral("视频号加载失败：") + failure);
        co_return;
    }
    // A reset replaces the list and starts the throttle window. A next page is handed to
    // appendNew.
    if (reset) {
        m_channels->replaceAll(page->items);
        m_channelsFetchedAt = now();
    } else {
        m_channels->appendNew(page->items);
    }
    // An empty page ends paging even when the server reports more, so loadMoreChannels cannot keep
    // asking for nothing.
    setChannelsHasMore(page->hasMore && !page->items.isEmpty());
    // The cursor is the list's last id after the update. When the list has no last id, the old
    // cursor stays.
    if (const auto last = m_channels->lastId()) m_channelsLastId = last;
}

// Choosing a new type forces a reset that bypasses the throttle. If a page is still loading,
// refreshChannels returns at once, and the page for the old type is dropped by its feed-type
// check.
QCoro::Task<> AppState::setChannelsFeedType(int feedType) {
    if (feedType == m_channelsFeedType) co_return;
    setChannelsFeedTypeValue(feedType);
    m_channelsFetchedAt.reset();
    co_await refreshChannels(true, true);
}

QCoro::Task<> AppState::loadMoreChannels() {
    if (!m_channelsHasMore || m_channelsLoading) co_return;
    co_await refreshChannels(false, false);
}

// The list copy is flipped before the request is sent. The passed video is used only for its id;
// the listed row gives the current state.
QCoro::Task<> AppState::toggleChannelLike(ChannelVideo video) {
    const qint64 id = video.id;
    std::optional<ChannelVideo> listed = m_channels->find(id);
    if (!listed) {
        setErrorMessage(QStringLiteral("视频不存在"));
        co_return;
    }
    const bool wasLiked = listed->liked;
    listed->liked = !wasLiked;
    // The count moves by one and never drops below zero. For example, not liked with 5 likes
    // becomes liked with 6; liked with 0 becomes not liked with 0.
    listed->likeCount = std::max<qint64>(0, listed->likeCount + (listed->liked ? 1 : -1));
    m_channels->update(*listed);

    QPointer<AppState> self(this);
    QString failure;
    bool sent = false;
    try {
        co_await APIService::channelsLike(id);
        sent = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // On success the optimistic state stays; the call returns no value that is applied.
    if (!self || sent) co_return;
    // The video is found again by id: a refresh may have replaced or
    // reordered the list, and its old position may now hold another video or
    // none at all.
    if (auto current = m_channels->find(id)) {
        // The revert sets the old flag and moves the current count one step back. For example,
        // wasLiked false with a current count of 6 goes back to 5.
        current->liked = wasLiked;
        current->likeCount = std::max<qint64>(0, current->likeCount + (wasLiked ? 1 : -1));
        m_channels->update(*current);
    }
    setErrorMessage(failure);
}

QCoro::Task<> AppState::toggleChannelFollow(ChannelVideo video) {
    // A missing or non-positive author uid is refused before anything changes; so is following
    // oneself.
    if (!video.uid || *video.uid < 1) {
        setErrorMessage(QStringLiteral("无法关注：作者信息缺失"));
        co_return;
    }
    const qint64 author = *video.uid;
    if (m_currentUser && m_currentUser->id == author) {
        setErrorMessage(QStringLiteral("不能关注自己"));
        co_return;
    }
    const std::optional<ChannelVideo> listed = m_channels->find(video.id);
    if (!listed) co_return;
    const bool wasFollowed = listed->followed;
    // Applied per author, so every listed video by that author shows the new state before the
    // server answers.
    m_channels->setFollowedForAuthor(author, !wasFollowed);

    QPointer<AppState> self(this);
    std::optional<bool> followed;
    QString failure;
    try {
        followed = co_await APIService::channelsFollow(author);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!followed) {
        m_channels->setFollowedForAuthor(author, wasFollowed);
        setErrorMessage(failure);
        co_return;
    }
    // The server's answer, not the optimistic guess, sets the final state.
    m_channels->setFollowedForAuthor(author, *followed);
}

} // namespace kivo
