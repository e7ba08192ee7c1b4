// The moments feed: paging with its throttle, the focus on one user, the
// cover, likes and comments.

#include "services/store/app_state.h"

#include "network/api/api_moments.h"
#include "services/store/lists/moment_list_model.h"
#include "util/api_error.h"
#include "util/log.h"

#include <algorithm>

namespace kivo {

namespace {

// A page of the feed for the current focus either replaces the list (a reset) or is appended after
// the cursor m_momentsLastId. A reset of an unchanged, non-empty feed is throttled. A page whose
// focus or feed epoch changed during the request is dropped. Likes show in the list at once, are
// rolled back on failure, and are then corrected from the post's detail. A comment is added
// locally only after the server accepts it. resetMoments clears all of this state for a fresh
// start.
constexpr int kMomentsPageSize = 20;
// A reset reload is skipped, unless forced, when the last reset fetch was less than this many
// seconds ago: 299 s ago is skipped, 300 s ago goes ahead.
constexpr qint64 kMomentsThrottleSeconds = 300;

} // namespace

QString AppState::momentsFocusKey() const {
    // The key tells a focused feed from the whole feed, e.g. uid 42 gives "u:42". refreshMoments
    // compares it before and after a request and stores it as the loaded key.
    return m_momentsFocusUid ? QStringLiteral("u:") + QString::number(*m_momentsFocusUid)
                             : QStringLiteral("all");
}

void AppState::setMomentsFocus(std::optional<qint64> uid, std::optional<QString> nick,
                               std::optional<QString> avatar) {
    // Emits nothing when all three values are unchanged.
    if (m_momentsFocusUid == uid && m_momentsFocusNick == nick && m_momentsFocusAvatar == avatar)
        return;
    m_momentsFocusUid = uid;
    m_momentsFocusNick = std::move(nick);
    m_momentsFocusAvatar = std::move(avatar);
    Q_EMIT momentsFocusChanged();
}

void AppState::setMomentsLoading(bool on) {
    assign(m_momentsLoading, on, &AppState::momentsLoadingChanged);
}

void AppState::setMomentsHasMore(bool on) {
    assign(m_momentsHasMore, on, &AppState::momentsHasMoreChanged);
}

void AppState::setMomentsCoverURL(std::optional<QString> url) {
    assign(m_momentsCoverURL, std::move(url), &AppState::momentsCoverURLChanged);
}

void AppState::resetMoments() {
    // Clears the posts, the cover, the focus, the cursor, and the throttle's time and key, and
    // sets hasMore true, so the next refresh starts from the top with no throttle.
    m_moments->clear();
    setMomentsCoverURL(std::nullopt);
    setMomentsFocus(std::nullopt, std::nullopt, std::nullopt);
    m_momentsLastId.reset();
    setMomentsHasMore(true);
    m_momentsFetchedAt.reset();
    m_momentsLoadedFocusKey.reset();
}

void AppState::openUserMoments(qint64 uid, std::optional<QString> nick,
                               std::optional<QString> avatar) {
    setMomentsFocus(uid, std::move(nick), std::move(avatar));
    setSelectedTab(Tab::moments);
}

void AppState::clearMomentsFocus() {
    // Does nothing when no user is focused.
    if (!m_momentsFocusUid) return;
    setMomentsFocus(std::nullopt, std::nullopt, std::nullopt);
}

QCoro::Task<> AppState::refreshMoments(bool reset, bool force) {
    // A call made while a page is loading is dropped, not queued, whatever its reset and force
    // arguments.
    if (m_momentsLoading) co_return;
    const QString key = momentsFocusKey();
    // A reset is skipped only when all five hold: it is a reset, it is not forced, the same focus
    // key was last loaded, the list is non-empty, and the last fetch is within the throttle
    // window.
    if (reset && !force && m_momentsLoadedFocusKey == key && !m_moments->isEmpty() &&
        m_momentsFetchedAt && m_momentsFetchedAt->secsTo(now()) < kMomentsThrottleSeconds)
        co_return;

    QPointer<AppState> self(this);
    setMomentsLoading(true);
    // A reset clears the cursor and sets hasMore before the request, so the page is fetched from
    // the top.
    if (reset) {
        m_momentsLastId.reset();
        setMomentsHasMore(true);
    }
    const std::optional<qint64> cursor = reset ? std::nullopt : m_momentsLastId;
    const quint64 epoch = m_feedEpoch;
    std::optional<APIService::MomentFeedPage> page;
    QString failure;
    try {
        // A focused uid reads that user's feed, otherwise the whole feed. Both use the cursor and
        // kMomentsPageSize.
        if (m_momentsFocusUid)
            page =
                co_await APIService::momentsUserFeed(*m_momentsFocusUid, cursor, kMomentsPageSize);
        else
            page = co_await APIService::momentsFeed(cursor, kMomentsPageSize);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // Loading is cleared before the stale-page check, so even a dropped page leaves the next
    // refresh free to run.
    setMomentsLoading(false);
    // The focus moved, or the user signed out, while the page was on its
    // way: its posts belong to a feed that is no longer shown.
    if (epoch != m_feedEpoch || key != momentsFocusKey()) {
        logLine(QStringLiteral("[moments] drop page of ") + key);
        co_return;
    }
    // No page means the request threw. failure then holds its text for the log line and the error
    // shown.
    if (!page) {
        logLine(QStringLiteral("[moments] ") + failure);
        setErrorMessage(QStringLiteral("生活录加载失败：") + failure);
        co_return;
    }
    if (reset) {
        m_moments->replaceAll(page->items);
        // Only a reset page with a non-empty cover URL changes the cover. Otherwise the earlier
        // cover stays.
        if (page->coverUrl && !page->coverUrl->isEmpty()) setMomentsCoverURL(page->coverUrl);
        m_momentsLoadedFocusKey = key;
        // Only a reset records the fetch time and the key, so paging on never extends the throttle
        // window.
        m_momentsFetchedAt = now();
    } else {
        m_moments->appendNew(page->items);
    }
    // An empty page ends paging even if the server reports more, so loadMoreMoments cannot keep
    // requesting empty pages.
    setMomentsHasMore(page->hasMore && !page->items.isEmpty());
    // The cursor becomes the list's last id after the merge. An empty list keeps the previous
    // cursor.
    if (const auto last = m_moments->lastId()) m_momentsLastId = last;
}

QCoro::Task<> AppState::loadMoreMoments() {
    // Nothing is requested once hasMore is false or while a load is running.
    if (!m_momentsHasMore || m_momentsLoading) co_return;
    co_await refreshMoments(false, false);
}

QCoro::Task<> AppState::setMomentsCover(QString remotePath) {
    QPointer<AppState> self(this);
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
        setErrorMessage(failure);
        co_return;
    }
    // The cover is set to the given path only after the server accepts it. A failure shows the
    // error and keeps the old cover.
    setMomentsCoverURL(remotePath);
    showToast(QStringLiteral("封面已更新"));
}

QCoro::Task<> AppState::toggleMomentLike(MomentItem item) {
    const qint64 id = item.id;
    // The listed copy, not the passed item, is the starting state of the toggle.
    std::optional<MomentItem> listed = m_moments->find(id);
    if (!listed) {
        setErrorMessage(QStringLiteral("动态不存在"));
        co_return;
    }
    const bool wasLiked = listed->liked;
    const qint64 oldCount = listed->likeCount;
    listed->liked = !wasLiked;
    // The count never goes below zero, e.g. unliking with a count of 0 gives 0, not -1.
    listed->likeCount = std::max<qint64>(0, wasLiked ? oldCount - 1 : oldCount + 1);
    // The change is shown before the request is sent.
    m_moments->update(*listed);

    QPointer<AppState> self(this);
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
        // The values from before the toggle are restored only if the post is still listed.
        if (auto current = m_moments->find(id)) {
            current->liked = wasLiked;
            current->likeCount = oldCount;
            m_moments->update(*current);
        }
        setErrorMessage(failure);
        co_return;
    }
    std::optional<MomentItem> fresh;
    try {
        // After a successful like, the post's detail supplies the server's liked flag and count.
        // If the detail fails, the local values stay.
        fresh = co_await APIService::momentsDetail(id);
    } catch (const std::exception&) {
        // The local change stands.
    }
    if (!self || !fresh) co_return;
    if (auto current = m_moments->find(id)) {
        current->liked = fresh->liked;
        current->likeCount = fresh->likeCount;
        m_moments->update(*current);
    }
}

QCoro::Task<> AppState::commentMoment(qint64 id, QString text, QStringList images,
                                      std::optional<qint64> replyUid,
                                      std::optional<QString> replyNick) {
    QPointer<AppState> self(this);
    QString failure;
    bool sent = false;
    try {
        co_await APIService::momentsComment(id, text, images, replyUid, replyNick);
        sent = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!sent) {
        setErrorMessage(failure);
        co_return;
    }
    // A successful comment clears any earlier error.
    clearErrorMessage();
    std::optional<MomentItem> post = m_moments->find(id);
    // A post that is no longer listed gets no local comment, though the server has it.
    if (!post) co_return;
    MomentComment comment;
    // A local id until the next load brings the server's record.
    comment.id = now().toMSecsSinceEpoch();
    if (m_currentUser) comment.uid = m_currentUser->id;
    // Without a signed-in user the comment has no uid and a fixed nick.
    comment.nick = m_currentUser ? m_currentUser->displayName() : QStringLiteral("我");
    // Empty text leaves the comment's text unset, as for an images-only comment.
    if (!text.isEmpty()) comment.text = text;
    comment.imagePaths = images;
    comment.replyUid = replyUid;
    comment.replyNick = replyNick;
    post->comments.append(comment);
    // The count rises by one but never falls below the number of comments held, e.g. a count of 3
    // with 5 comments now held becomes 5, not 4.
    post->commentCount = std::max<qint64>(post->commentCount + 1, post->comments.size());
    m_moments->update(*post);
}

} // namespace kivo
