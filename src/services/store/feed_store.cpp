/*
 * Builds the feed store's private state and hands its fields out through plain getters. The
 * constructor keeps the options and the account and navigation pointers and creates both list
 * models parented to the store. signOut raises the feed epoch before emptying both feeds.
 */
#include "services/store/feed_store_p.h"

namespace kivo {

QDateTime FeedStore::Private::now() const {
    // With no clock in the options the current UTC time is used, so a supplied clock drives every
    // time-based rule.
    return options.clock ? options.clock() : QDateTime::currentDateTimeUtc();
}

FeedStore::FeedStore(const AppStateOptions& options, AccountStore* account, Navigation* navigation,
                     QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    d->q = this;
    d->options = options;
    d->account = account;
    d->navigation = navigation;
    d->m_moments = new MomentListModel(this);
    d->m_channels = new ChannelVideoListModel(this);
}

FeedStore::~FeedStore() = default;

MomentListModel* FeedStore::moments() const {
    return d->m_moments;
}

const std::optional<QString>& FeedStore::momentsCoverURL() const {
    return d->m_momentsCoverURL;
}

const std::optional<qint64>& FeedStore::momentsFocusUid() const {
    return d->m_momentsFocusUid;
}

const std::optional<QString>& FeedStore::momentsFocusNick() const {
    return d->m_momentsFocusNick;
}

const std::optional<QString>& FeedStore::momentsFocusAvatar() const {
    return d->m_momentsFocusAvatar;
}

const std::optional<qint64>& FeedStore::momentsLastId() const {
    return d->m_momentsLastId;
}

bool FeedStore::momentsHasMore() const {
    return d->m_momentsHasMore;
}

bool FeedStore::momentsLoading() const {
    return d->m_momentsLoading;
}

ChannelVideoListModel* FeedStore::channels() const {
    return d->m_channels;
}

int FeedStore::channelsFeedType() const {
    return d->m_channelsFeedType;
}

const std::optional<qint64>& FeedStore::channelsLastId() const {
    return d->m_channelsLastId;
}

bool FeedStore::channelsHasMore() const {
    return d->m_channelsHasMore;
}

bool FeedStore::channelsLoading() const {
    return d->m_channelsLoading;
}

void FeedStore::signOut() {
    // Raised before both resets, so the count has already changed by the time the feeds are
    // emptied.
    ++d->m_feedEpoch;
    d->resetMoments();
    d->resetChannels();
}

} // namespace kivo
