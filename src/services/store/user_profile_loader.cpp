/*
 * Loads a profile sheet's data in stages, emitting changed() after each one. The user's info comes
 * first, then the moments feed and the channel card are fetched together, and the channel's videos
 * are fetched only when the card allows showing them. settleStep wraps each request, so a failure
 * becomes text rather than an exception, and fail() ends the load with that text in the tip. A
 * QPointer is checked after every wait, so a loader destroyed mid-load returns without writing to
 * its members.
 */
#include "services/store/user_profile_loader.h"

#include "config/app_config.h"
#include "network/api/api_channels.h"
#include "network/api/api_contacts_groups.h"
#include "network/api/api_moments.h"
#include "util/api_error.h"

#include <QPointer>

#include <exception>

namespace kivo {

namespace {

// A request's answer or its error's text, so that two requests can be
// under way together and awaited in turn.
template <class T> struct Settled {
    // Set on success; when it is empty, failure holds the error's text.
    std::optional<T> value;
    QString failure;
};

// Only std::exception-derived errors are caught and turned into text.
template <class T> QCoro::Task<Settled<T>> settleStep(QCoro::Task<T> task) {
    Settled<T> out;
    try {
        out.value = co_await std::move(task);
    } catch (const std::exception& error) {
        out.failure = errorText(error);
    }
    co_return out;
}

// A present, non-empty path as a URL.
std::optional<QUrl> pathURL(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return std::nullopt;
    return AppConfig::resolveResourceURL(path);
}

// Each moment gives one thumbnail: its first image, else its cover. A moment with neither adds
// nothing, so the list can be shorter than the page.
QList<QUrl> momentThumbsOf(const QList<MomentItem>& items) {
    QList<QUrl> out;
    for (const MomentItem& item : items) {
        const QList<QUrl> images = item.imageURLs();
        if (!images.isEmpty())
            out.append(images.first());
        else if (auto cover = pathURL(item.coverURL))
            out.append(*cover);
    }
    return out;
}

// Prefers a video's cover and falls back to the video's own address.
QList<QUrl> channelThumbsOf(const QList<ChannelVideo>& videos) {
    QList<QUrl> out;
    for (const ChannelVideo& video : videos) {
        if (auto cover = pathURL(video.coverURL))
            out.append(*cover);
        else if (auto address = pathURL(video.videoURL))
            out.append(*address);
    }
    return out;
}

} // namespace

UserProfileLoader::UserProfileLoader(UserDetailTarget target, std::optional<qint64> viewer,
                                     QObject* parent)
    : QObject(parent)
    , m_viewer(viewer) {
    m_profile.target = std::move(target);
}

void UserProfileLoader::fail(const QString& text) {
    m_tip = text;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> UserProfileLoader::load() {
    QPointer<UserProfileLoader> self(this);
    const qint64 uid = m_profile.target.id;
    m_loading = true;
    Q_EMIT changed();

    auto info = co_await settleStep(APIService::userInfo(uid));
    if (!self) co_return;
    // The info is the base of the sheet, so its failure stops the load before the other requests
    // start.
    if (!info.value) co_return fail(info.failure);
    m_profile.info = *info.value;
    Q_EMIT changed();

    // Both are on their way before either answer is awaited.
    auto moments = settleStep(APIService::momentsUserFeed(uid, std::nullopt, kThumbPage, m_viewer));
    auto channel = settleStep(APIService::channelsUserProfile(uid));
    // The moments are checked before the card, so when both fail the tip shows the moments' text.
    auto page = co_await std::move(moments);
    auto card = co_await std::move(channel);
    if (!self) co_return;
    if (!page.value) co_return fail(page.failure);
    if (!card.value) co_return fail(card.failure);
    m_momentThumbs = momentThumbsOf(page.value->items);
    // All three card flags must hold; if any one is false, the channel row and its videos are
    // skipped.
    m_showChannels = card.value->hasChannel && card.value->canView && card.value->showOnProfile;
    Q_EMIT changed();

    if (m_showChannels) {
        auto videos =
            co_await settleStep(APIService::channelsUserVideos(uid, std::nullopt, kThumbPage));
        if (!self) co_return;
        if (!videos.value) co_return fail(videos.failure);
        m_channelThumbs = channelThumbsOf(*videos.value);
    }
    m_loading = false;
    Q_EMIT changed();
}

} // namespace kivo
