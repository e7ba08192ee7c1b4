/*
 * Holds the hub's three lists and makes the per-sheet state objects. reload loads page 1 of the
 * selected tab into that tab's list model, and setHubTab starts such a load. resetHub empties the
 * lists and moves a generation counter on, so loads still in flight drop their results. Each sheet
 * state gets this store by reference and is parented to the caller's owner. All failures leave
 * through reportError as errorRaised.
 */
#include "services/store/official_accounts_store.h"

#include "network/api/api_official_accounts.h"
#include "services/store/official_accounts/mp_account_detail_state.h"
#include "services/store/official_accounts/mp_article_state.h"
#include "services/store/official_accounts/mp_comments_state.h"
#include "services/store/official_accounts/mp_conversation_state.h"
#include "services/store/official_accounts/mp_scan_follow_state.h"
#include "util/api_error.h"

#include <QDateTime>
#include <QPointer>

namespace kivo {

namespace {
// Every list load asks for this page only.
constexpr int kFirstPage = 1;
} // namespace

// The string form of a tab, the inverse of hubTabFromRaw. A value outside the three cases gives an
// empty string.
QString OfficialAccountsStore::rawValue(HubTab tab) {
    switch (tab) {
    case HubTab::discover:
        return QStringLiteral("discover");
    case HubTab::followed:
        return QStringLiteral("followed");
    case HubTab::articles:
        return QStringLiteral("articles");
    }
    return {};
}

// Tries each tab's raw string in turn: "followed" gives HubTab::followed. Any other text, the
// empty string included, gives none.
std::optional<OfficialAccountsStore::HubTab>
OfficialAccountsStore::hubTabFromRaw(const QString& raw) {
    for (HubTab tab : {HubTab::discover, HubTab::followed, HubTab::articles})
        if (raw == rawValue(tab)) return tab;
    return std::nullopt;
}

QString OfficialAccountsStore::hubTabTitle(HubTab tab) {
    switch (tab) {
    case HubTab::discover:
        return QStringLiteral("推荐");
    case HubTab::followed:
        return QStringLiteral("已关注");
    case HubTab::articles:
        return QStringLiteral("文章");
    }
    return {};
}

OfficialAccountsStore::OfficialAccountsStore(QObject* parent)
    : OfficialAccountsStore(Options{}, parent) {
}

OfficialAccountsStore::OfficialAccountsStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_recommended(new MpAccountListModel(this))
    , m_followed(new MpAccountListModel(this))
    , m_articles(new MpArticleListModel(this)) {
    // A caller that supplies no clock gets the wall clock, so nowMs never calls an empty function.
    if (!m_options.nowMs) m_options.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

OfficialAccountsStore::~OfficialAccountsStore() = default;

qint64 OfficialAccountsStore::nowMs() const {
    return m_options.nowMs();
}

void OfficialAccountsStore::reportError(const QString& message) {
    Q_EMIT errorRaised(message);
}

bool OfficialAccountsStore::hubListsEmpty() const {
    return m_recommended->isEmpty() && m_followed->isEmpty() && m_articles->isEmpty();
}

void OfficialAccountsStore::setHubLoading(bool on) {
    if (m_hubLoading == on) return;
    m_hubLoading = on;
    Q_EMIT hubLoadingChanged();
}

// Selecting the current tab again does nothing, not even a reload. The load is started here and
// not awaited; the task handle is dropped while the coroutine runs on.
void OfficialAccountsStore::setHubTab(HubTab tab) {
    if (m_hubTab == tab) return;
    m_hubTab = tab;
    Q_EMIT hubTabChanged();
    [[maybe_unused]] auto load = reload();
}

// The counter moves first, so a load already waiting sees another generation. It then writes no
// rows and touches neither hubLoading nor the alert. The tab returns to discover without a reload,
// unlike setHubTab.
void OfficialAccountsStore::resetHub() {
    ++m_hubGeneration;
    m_recommended->clear();
    m_followed->clear();
    m_articles->clear();
    setHubLoading(false);
    if (m_hubTab != HubTab::discover) {
        m_hubTab = HubTab::discover;
        Q_EMIT hubTabChanged();
    }
}

// Generation and tab are read before the first await. They decide which list receives the rows and
// whether the rows are still wanted.
QCoro::Task<> OfficialAccountsStore::reload() {
    QPointer<OfficialAccountsStore> self(this);
    const quint64 generation = m_hubGeneration;
    const HubTab tab = m_hubTab;
    setHubLoading(true);
    std::optional<QString> failure;
    try {
        switch (tab) {
        case HubTab::discover: {
            QList<MpAccount> rows = co_await APIService::mpRecommend(kFirstPage);
            // Each case checks after its own await, and a tab change in between does not stop the
            // write, since only resetHub moves the generation. For example, switching from
            // discover to followed while discover loads still fills the recommended list when its
            // answer arrives.
            if (self && self->m_hubGeneration == generation)
                self->m_recommended->replaceAll(std::move(rows));
            break;
        }
        case HubTab::followed: {
            QList<MpAccount> rows = co_await APIService::mpFollowList(kFirstPage);
            if (self && self->m_hubGeneration == generation)
                self->m_followed->replaceAll(std::move(rows));
            break;
        }
        case HubTab::articles: {
            QList<MpArticle> rows = co_await APIService::mpDiscoverArticles(kFirstPage);
            if (self && self->m_hubGeneration == generation)
                self->m_articles->replaceAll(std::move(rows));
            break;
        }
        }
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // A stale or orphaned load ends silently: no alert, and hubLoading stays as resetHub left it.
    if (!self || self->m_hubGeneration != generation) co_return;
    if (failure) self->reportError(*failure);
    self->setHubLoading(false);
}

// Each make function hands the new state a reference to this store and parents it to owner, so
// owner's destruction deletes it.
MpAccountDetailState* OfficialAccountsStore::makeAccountDetail(const MpAccount& account,
                                                               QObject* owner) {
    return new MpAccountDetailState(*this, account, owner);
}

MpConversationState* OfficialAccountsStore::makeConversation(const MpAccount& account,
                                                             QObject* owner) {
    return new MpConversationState(*this, account, owner);
}

MpArticleState* OfficialAccountsStore::makeArticle(qint64 articleId, std::optional<MpArticle> seed,
                                                   QObject* owner) {
    return new MpArticleState(*this, articleId, std::move(seed), owner);
}

MpCommentsState* OfficialAccountsStore::makeComments(qint64 articleId, MpArticleState* reader,
                                                     QObject* owner) {
    return new MpCommentsState(*this, articleId, reader, owner);
}

MpScanFollowState* OfficialAccountsStore::makeScanFollow(QObject* owner) {
    return new MpScanFollowState(*this, owner);
}

} // namespace kivo
