/*
 * Loads one official account's profile sheet and toggles following it. load() fetches the detail
 * and the first feed page, and after any failure it fetches the feed once more. toggleFollow()
 * flips the shown account's followed flag once the server accepts. Both methods guard with a
 * QPointer to themselves and report errors through the OfficialAccountsStore.
 */
#include "services/store/official_accounts/mp_account_detail_state.h"

#include "network/api/api_official_accounts.h"
#include "services/store/official_accounts_store.h"
#include "util/api_error.h"

namespace kivo {

MpAccountDetailState::MpAccountDetailState(OfficialAccountsStore& store, MpAccount account,
                                           QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_account(std::move(account))
    , m_feed(new MpArticleListModel(this)) {
}

void MpAccountDetailState::setBusy(bool on) {
    if (m_busy == on) return;
    m_busy = on;
    Q_EMIT busyChanged();
}

void MpAccountDetailState::setFollowBusy(bool on) {
    if (m_followBusy == on) return;
    m_followBusy = on;
    Q_EMIT followBusyChanged();
}

void MpAccountDetailState::setDetail(MpAccount account) {
    m_detail = std::move(account);
    Q_EMIT detailChanged();
}

QCoro::Task<> MpAccountDetailState::load() {
    QPointer<MpAccountDetailState> self(this);
    const qint64 mpId = m_account.id;
    setBusy(true);
    // Both requests start now; the detail is awaited first.
    auto detailCall = APIService::mpDetail(mpId);
    auto feedCall = APIService::mpSessionFeed(mpId, 1);
    std::optional<QString> failure;
    try {
        MpAccount fetched = co_await std::move(detailCall);
        // The sheet may close during either await, so each resume checks self before writing.
        if (!self) co_return;
        self->setDetail(std::move(fetched));
        QList<MpArticle> articles = co_await std::move(feedCall);
        if (!self) co_return;
        self->m_feed->replaceAll(std::move(articles));
    } catch (const std::exception& error) {
        // A failed detail leaves the feed request to end on its own; its
        // answer is dropped with the task.
        failure = errorText(error);
    }
    if (!self) co_return;
    if (failure) {
        QList<MpArticle> retried;
        try {
            // The retry's own failure just leaves the feed empty; the error reported below is
            // still the first one.
            retried = co_await APIService::mpSessionFeed(mpId, 1);
        } catch (const std::exception&) {
            retried.clear();
        }
        if (!self) co_return;
        self->m_feed->replaceAll(std::move(retried));
        // Example: the detail failed but the retry returned three articles; the feed shows them
        // and no error appears.
        if (self->m_feed->isEmpty() && self->m_store) self->m_store->reportError(*failure);
    }
    self->setBusy(false);
}

QCoro::Task<> MpAccountDetailState::toggleFollow() {
    QPointer<MpAccountDetailState> self(this);
    // Copied before the await because the report below runs before self is checked and must work
    // once the sheet is gone.
    QPointer<OfficialAccountsStore> store = m_store;
    setFollowBusy(true);
    // A copy, so the request targets the account as it was at the tap, even if a load replaces
    // m_detail meanwhile.
    const MpAccount target = shown();
    std::optional<QString> failure;
    try {
        if (target.followed)
            co_await APIService::mpUnfollow(target.id);
        else
            co_await APIService::mpFollow(target.id);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure && store) store->reportError(*failure);
    if (!self) co_return;
    if (!failure) {
        // The flag is flipped on the current detail rather than on target, so fields a load
        // fetched during the request are kept.
        MpAccount next = self->m_detail ? *self->m_detail : self->m_account;
        next.followed = !next.followed;
        self->setDetail(std::move(next));
    }
    self->setFollowBusy(false);
}

} // namespace kivo
