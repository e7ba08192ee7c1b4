#pragma once

// FeedStore's state, shared by its source files.

#include "services/store/feed_store.h"
#include "services/store/store_property.h"

#include <QDateTime>
#include <QSet>

namespace kivo {

struct FeedStore::Private {
    QDateTime now() const;
    template <class T, class U> bool set(T& field, U&& value, void (FeedStore::*changed)()) {
        return assignProperty(q, field, std::forward<U>(value), changed);
    }

    // Moments (feed_store_moments.cpp).
    QString momentsFocusKey() const;
    void setMomentsFocus(std::optional<qint64> uid, std::optional<QString> nick,
                         std::optional<QString> avatar);
    void resetMoments();
    // Channels (feed_store_channels.cpp).
    void resetChannels();

    FeedStore* q = nullptr;
    AppStateOptions options;
    AccountStore* account = nullptr;
    Navigation* navigation = nullptr;

    MomentListModel* m_moments = nullptr;
    std::optional<QString> m_momentsCoverURL;
    std::optional<qint64> m_momentsFocusUid;
    std::optional<QString> m_momentsFocusNick;
    std::optional<QString> m_momentsFocusAvatar;
    std::optional<qint64> m_momentsLastId;
    bool m_momentsHasMore = true;
    bool m_momentsLoading = false;
    std::optional<QDateTime> m_momentsFetchedAt;
    std::optional<QString> m_momentsLoadedFocusKey;
    QSet<qint64> m_momentsDeleting; // posts whose delete is on its way

    ChannelVideoListModel* m_channels = nullptr;
    int m_channelsFeedType = 0;
    std::optional<qint64> m_channelsLastId;
    bool m_channelsHasMore = true;
    bool m_channelsLoading = false;
    std::optional<QDateTime> m_channelsFetchedAt;

    // Moved on by every sign-out: a feed page asked for before it belongs to
    // another sign-in and is dropped.
    quint64 m_feedEpoch = 0;
};

} // namespace kivo
