// The channels feed: paging by feed type with its throttle, likes and
// follows.

#include "services/store/feed_store_p.h"

#include "network/api/api_channels.h"
#include "services/store/account_store.h"
#include "services/store/channels/channel_notify_state.h"
#include "services/store/channels/channel_player_state.h"
#include "services/store/channels/channel_publish_state.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kChannelsPageSize = 20;
constexpr qint64 kChannelsThrottleSeconds = 300;

} // namespace

void FeedStore::Private::resetChannels() {
    m_channels->clear();
    set(m_channelsFeedType, 0, &FeedStore::channelsFeedTypeChanged);
    m_channelsLastId.reset();
    set(m_channelsHasMore, true, &FeedStore::channelsHasMoreChanged);
    m_channelsFetchedAt.reset();
}

QCoro::Task<> FeedStore::refreshChannels(bool reset, bool force) {
    if (d->m_channelsLoading) co_return;
    if (reset && !force && !d->m_channels->isEmpty() && d->m_channelsFetchedAt &&
        d->m_channelsFetchedAt->secsTo(d->now()) < kChannelsThrottleSeconds)
        co_return;

    QPointer<FeedStore> self(this);
    d->set(d->m_channelsLoading, true, &FeedStore::channelsLoadingChanged);
    if (reset) {
        d->m_channelsLastId.reset();
        d->set(d->m_channelsHasMore, true, &FeedStore::channelsHasMoreChanged);
    }
    const std::optional<qint64> cursor = reset ? std::nullopt : d->m_channelsLastId;
    const int feedType = d->m_channelsFeedType;
    const quint64 epoch = d->m_feedEpoch;
    std::optional<APIService::ChannelFeedPage> page;
    QString failure;
    try {
        page = co_await APIService::channelsFeed(cursor, kChannelsPageSize, feedType);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    d->set(d->m_channelsLoading, false, &FeedStore::channelsLoadingChanged);
    // Another feed was chosen, or the user signed out, while the page was on
    // its way: its videos belong to a feed that is no longer shown.
    if (epoch != d->m_feedEpoch || feedType != d->m_channelsFeedType) {
        logLine(QStringLiteral("[channels] drop page of feedType=") + QString::number(feedType));
        // The type chosen meanwhile could not load while this page did: it
        // loads now, so the list never shows one feed under another's control.
        if (epoch == d->m_feedEpoch) co_await refreshChannels(true, true);
        co_return;
    }
    if (!page) {
        logLine(QStringLiteral("[channels] ") + failure);
        d->account->setErrorMessage(QStringLiteral("视频号加载失败：") + failure);
        co_return;
    }
    if (reset) {
        d->m_channels->replaceAll(page->items);
        d->m_channelsFetchedAt = d->now();
    } else {
        d->m_channels->appendNew(page->items);
    }
    d->set(d->m_channelsHasMore, page->hasMore && !page->items.isEmpty(),
           &FeedStore::channelsHasMoreChanged);
    if (const auto last = d->m_channels->lastId()) d->m_channelsLastId = last;
}

QCoro::Task<> FeedStore::setChannelsFeedType(int feedType) {
    if (feedType == d->m_channelsFeedType) co_return;
    d->set(d->m_channelsFeedType, feedType, &FeedStore::channelsFeedTypeChanged);
    d->m_channelsFetchedAt.reset();
    co_await refreshChannels(true, true);
}

QCoro::Task<> FeedStore::loadMoreChannels() {
    if (!d->m_channelsHasMore || d->m_channelsLoading) co_return;
    co_await refreshChannels(false, false);
}

QCoro::Task<> FeedStore::toggleChannelLike(ChannelVideo video) {
    const qint64 id = video.id;
    std::optional<ChannelVideo> listed = d->m_channels->find(id);
    if (!listed) {
        d->account->setErrorMessage(QStringLiteral("视频不存在"));
        co_return;
    }
    const bool wasLiked = listed->liked;
    listed->liked = !wasLiked;
    listed->likeCount = std::max<qint64>(0, listed->likeCount + (listed->liked ? 1 : -1));
    d->m_channels->update(*listed);

    QPointer<FeedStore> self(this);
    QString failure;
    bool sent = false;
    try {
        co_await APIService::channelsLike(id);
        sent = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self || sent) co_return;
    // The video is found again by id: a refresh may have replaced or
    // reordered the list, and its old position may now hold another video or
    // none at all.
    if (auto current = d->m_channels->find(id)) {
        current->liked = wasLiked;
        current->likeCount = std::max<qint64>(0, current->likeCount + (wasLiked ? 1 : -1));
        d->m_channels->update(*current);
    }
    d->account->setErrorMessage(failure);
}

QCoro::Task<> FeedStore::toggleChannelFollow(ChannelVideo video) {
    if (!video.uid || *video.uid < 1) {
        d->account->setErrorMessage(QStringLiteral("无法关注：作者信息缺失"));
        co_return;
    }
    const qint64 author = *video.uid;
    if (d->account->currentUid() == author) {
        d->account->setErrorMessage(QStringLiteral("不能关注自己"));
        co_return;
    }
    const std::optional<ChannelVideo> listed = d->m_channels->find(video.id);
    if (!listed) co_return;
    const bool wasFollowed = listed->followed;
    // The author's videos may not all have carried the same mark; a failure
    // puts back each one's own.
    QHash<qint64, bool> before;
    for (const ChannelVideo& shown : d->m_channels->videos())
        if (shown.uid == author) before.insert(shown.id, shown.followed);
    d->m_channels->setFollowedForAuthor(author, !wasFollowed);

    QPointer<FeedStore> self(this);
    std::optional<bool> followed;
    QString failure;
    try {
        followed = co_await APIService::channelsFollow(author);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!followed) {
        // Found again by id: a refresh may have replaced the list meanwhile.
        for (auto mark = before.cbegin(); mark != before.cend(); ++mark) {
            std::optional<ChannelVideo> current = d->m_channels->find(mark.key());
            if (!current || current->followed == mark.value()) continue;
            current->followed = mark.value();
            d->m_channels->update(*current);
        }
        d->account->setErrorMessage(failure);
        co_return;
    }
    d->m_channels->setFollowedForAuthor(author, *followed);
}

QCoro::Task<> FeedStore::recordChannelView(qint64 videoId) {
    try {
        co_await APIService::channelsRecordView(videoId);
    } catch (const std::exception&) {
        // A view report that did not arrive is not worth telling anyone.
    }
}

ChannelPlayerState* FeedStore::makeChannelPlayer(const ChannelVideo& video, QObject* owner) {
    return new ChannelPlayerState(*this, *d->account, video, owner);
}

ChannelPublishState* FeedStore::makeChannelPublish(QObject* owner) {
    // Parented to the store, not the sheet: a publish runs to its end after
    // the sheet has closed.
    auto* state = new ChannelPublishState(*this, *d->account, this);
    if (owner) connect(owner, &QObject::destroyed, state, &ChannelPublishState::release);
    return state;
}

ChannelNotifyState* FeedStore::makeChannelNotify(QObject* owner) {
    return new ChannelNotifyState(*d->account, owner);
}

} // namespace kivo
