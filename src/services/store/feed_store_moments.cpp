// The moments feed: paging with its throttle, the focus on one user, the
// cover, likes and comments.

#include "services/store/feed_store_p.h"

#include "network/api/api_moments.h"
#include "services/store/account_store.h"
#include "services/store/navigation.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QPointer>

#include <algorithm>

namespace kivo {

namespace {

// Page size for both the full feed and one user's feed.
constexpr int kMomentsPageSize = 20;
// A non-forced reset of the same feed within 300 seconds of its last reset load is skipped.
constexpr qint64 kMomentsThrottleSeconds = 300;

} // namespace

// Names the feed being shown: "all", or "u:" and the uid, e.g. uid 42 gives "u:42". The key ties a
// loaded page and the throttle to one focus.
QString FeedStore::Private::momentsFocusKey() const {
    return m_momentsFocusUid ? QStringLiteral("u:") + QString::number(*m_momentsFocusUid)
                             : QStringLiteral("all");
}

// One signal covers all three fields, and it is emitted only when one of them changes.
void FeedStore::Private::setMomentsFocus(std::optional<qint64> uid, std::optional<QString> nick,
                                         std::optional<QString> avatar) {
    if (m_momentsFocusUid == uid && m_momentsFocusNick == nick && m_momentsFocusAvatar == avatar)
        return;
    m_momentsFocusUid = uid;
    m_momentsFocusNick = std::move(nick);
    m_momentsFocusAvatar = std::move(avatar);
    Q_EMIT q->momentsFocusChanged();
}

// The loaded key and fetch time are cleared so the next reset load is not throttled against the
// feed that was shown before.
void FeedStore::Private::resetMoments() {
    m_moments->clear();
    set(m_momentsCoverURL, std::optional<QString>(), &FeedStore::momentsCoverURLChanged);
    setMomentsFocus(std::nullopt, std::nullopt, std::nullopt);
    m_momentsLastId.reset();
    set(m_momentsHasMore, true, &FeedStore::momentsHasMoreChanged);
    m_momentsFetchedAt.reset();
    m_momentsLoadedFocusKey.reset();
}

// Only the focus and the tab change here; no request is sent.
void FeedStore::openUserMoments(qint64 uid, std::optional<QString> nick,
                                std::optional<QString> avatar) {
    d->setMomentsFocus(uid, std::move(nick), std::move(avatar));
    d->navigation->setSelectedTab(Navigation::Tab::moments);
}

void FeedStore::clearMomentsFocus() {
    if (!d->m_momentsFocusUid) return;
    d->setMomentsFocus(std::nullopt, std::nullopt, std::nullopt);
}

// Runs one load at a time. reset starts from the top, and otherwise the load goes on from the last
// id. A non-forced reset of the same focus with rows already shown is skipped when the last reset
// load is under 300 seconds old: at 299 seconds it returns, at 300 it loads.
QCoro::Task<> FeedStore::refreshMoments(bool reset, bool force) {
    if (d->m_momentsLoading) co_return;
    // The key is taken before the await, so the check after it compares against the focus that was
    // asked for.
    const QString key = d->momentsFocusKey();
    if (reset && !force && d->m_momentsLoadedFocusKey == key && !d->m_moments->isEmpty() &&
        d->m_momentsFetchedAt && d->m_momentsFetchedAt->secsTo(d->now()) < kMomentsThrottleSeconds)
        co_return;

    QPointer<FeedStore> self(this);
    // Set before any await, so a second call returns at the top instead of sending a parallel
    // request.
    d->set(d->m_momentsLoading, true, &FeedStore::momentsLoadingChanged);
    if (reset) {
        d->m_momentsLastId.reset();
        d->set(d->m_momentsHasMore, true, &FeedStore::momentsHasMoreChanged);
    }
    const std::optional<qint64> cursor = reset ? std::nullopt : d->m_momentsLastId;
    const quint64 epoch = d->m_feedEpoch;
    const std::optional<qint64> me = d->account->currentUid();
    std::optional<APIService::MomentFeedPage> page;
    QString failure;
    try {
        if (d->m_momentsFocusUid)
            page = co_await APIService::momentsUserFeed(*d->m_momentsFocusUid, cursor,
                                                        kMomentsPageSize, me);
        else
            page = co_await APIService::momentsFeed(cursor, kMomentsPageSize, me);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // Cleared before the drop check, so a dropped page does not leave loading stuck on.
    d->set(d->m_momentsLoading, false, &FeedStore::momentsLoadingChanged);
    // The focus moved, or the user signed out, while the page was on its
    // way: its posts belong to a feed that is no longer shown.
    if (epoch != d->m_feedEpoch || key != d->momentsFocusKey()) {
        // No new load starts here; the newly focused feed loads on the next refreshMoments call.
        logLine(QStringLiteral("[moments] drop page of ") + key);
        co_return;
    }
    if (!page) {
        logLine(QStringLiteral("[moments] ") + failure);
        d->account->setErrorMessage(QStringLiteral("生活录加载失败：") + failure);
        co_return;
    }
    if (reset) {
        d->m_moments->replaceAll(page->items);
        // A page without a cover keeps the cover already shown.
        if (page->coverUrl && !page->coverUrl->isEmpty())
            d->set(d->m_momentsCoverURL, page->coverUrl, &FeedStore::momentsCoverURLChanged);
        // Recorded only on a reset load, because the throttle compares against the feed the list
        // was rebuilt for.
        d->m_momentsLoadedFocusKey = key;
        d->m_momentsFetchedAt = d->now();
    } else {
        d->m_moments->appendNew(page->items);
    }
    // An empty page ends paging even if the server says there is more, so loadMoreMoments cannot
    // keep asking for nothing.
    d->set(d->m_momentsHasMore, page->hasMore && !page->items.isEmpty(),
           &FeedStore::momentsHasMoreChanged);
    // The cursor is the last id of the whole list. An empty list keeps the previous cursor.
    if (const auto last = d->m_moments->lastId()) d->m_momentsLastId = last;
}

QCoro::Task<> FeedStore::loadMoreMoments() {
    if (!d->m_momentsHasMore || d->m_momentsLoading) co_return;
    co_await refreshMoments(false, false);
}

// The cover changes locally only after the server has accepted it.
QCoro::Task<> FeedStore::setMomentsCover(QString remotePath) {
    QPointer<FeedStore> self(this);
    QString failure;
    bool saved = false;
    try {
        co_await APIService::momentsSetCover(remotePath);
        saved = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!saved) {
        d->account->setErrorMessage(failure);
        co_return;
    }
    d->set(d->m_momentsCoverURL, std::optional<QString>(remotePath),
           &FeedStore::momentsCoverURLChanged);
    d->account->showToast(QStringLiteral("封面已更新"));
}

QCoro::Task<> FeedStore::toggleMomentLike(MomentItem item) {
    const qint64 id = item.id;
    std::optional<MomentItem> listed = d->m_moments->find(id);
    if (!listed) {
        d->account->setErrorMessage(QStringLiteral("动态不存在"));
        co_return;
    }
    const bool wasLiked = listed->liked;
    // Kept so a failure restores the exact count, not a reversed step that the clamp could have
    // bent. For example, unliking at count 0 shows 0, and a failure puts back 0 with liked true.
    const qint64 oldCount = listed->likeCount;
    listed->liked = !wasLiked;
    listed->likeCount = std::max<qint64>(0, wasLiked ? oldCount - 1 : oldCount + 1);
    d->m_moments->update(*listed);

    QPointer<FeedStore> self(this);
    QString failure;
    bool sent = false;
    try {
        co_await APIService::momentsLike(id);
        sent = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // Every write after the request finds the post again: a refresh may
    // have replaced or reordered the list meanwhile.
    if (!sent) {
        if (auto current = d->m_moments->find(id)) {
            current->liked = wasLiked;
            current->likeCount = oldCount;
            d->m_moments->update(*current);
        }
        d->account->setErrorMessage(failure);
        co_return;
    }
    // After the like is sent, the server's own liked state and count replace the local guess when
    // the detail arrives.
    std::optional<MomentItem> fresh;
    try {
        fresh = co_await APIService::momentsDetail(id, d->account->currentUid());
    } catch (const std::exception&) {
        // The local change stands.
    }
    if (!self || !fresh) co_return;
    if (auto current = d->m_moments->find(id)) {
        current->liked = fresh->liked;
        current->likeCount = fresh->likeCount;
        d->m_moments->update(*current);
    }
}

// Returns whether the server took the comment. That answer stands even when the store is gone or
// the post is no longer listed.
QCoro::Task<bool> FeedStore::commentMoment(qint64 id, QString text, QStringList images,
                                           std::optional<qint64> replyUid,
                                           std::optional<QString> replyNick) {
    QPointer<FeedStore> self(this);
    QString failure;
    bool sent = false;
    try {
        co_await APIService::momentsComment(id, text, images, replyUid, replyNick);
        sent = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return sent;
    if (!sent) {
        d->account->setErrorMessage(failure);
        co_return false;
    }
    d->account->clearErrorMessage();
    std::optional<MomentItem> post = d->m_moments->find(id);
    if (!post) co_return true;
    MomentComment comment;
    // A local id until the next load brings the server's record.
    comment.id = d->now().toMSecsSinceEpoch();
    comment.uid = d->account->currentUid();
    comment.nick = d->account->currentNick().value_or(QStringLiteral("我"));
    if (!text.isEmpty()) comment.text = text;
    comment.imagePaths = images;
    comment.replyUid = replyUid;
    comment.replyNick = replyNick;
    post->comments.append(comment);
    // The count never falls below the number of comments held. With 3 counted and 5 loaded,
    // appending gives max(4, 6) = 6.
    post->commentCount = std::max<qint64>(post->commentCount + 1, post->comments.size());
    d->m_moments->update(*post);
    co_return true;
}

} // namespace kivo
