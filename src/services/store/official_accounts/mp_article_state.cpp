/*
 * Holds the reader's article. load() fetches it by id and falls back to the seed passed at
 * construction, toggleLike() flips the like after the server answers, and publisher() builds an
 * account for the profile sheet. commentCount is a separate property that the comment panel
 * writes, so it can differ from the article's own count.
 */
#include "services/store/official_accounts/mp_article_state.h"

#include "network/api/api_official_accounts.h"
#include "services/store/official_accounts_store.h"
#include "util/api_error.h"

namespace kivo {

MpArticleState::MpArticleState(OfficialAccountsStore& store, qint64 articleId,
                               std::optional<MpArticle> seed, QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_articleId(articleId)
    , m_seed(std::move(seed)) {
}

void MpArticleState::setCommentCount(qint64 count) {
    if (m_commentCount == count) return;
    m_commentCount = count;
    Q_EMIT commentCountChanged();
}

qint64 MpArticleState::shownCommentCount() const {
    // Example: the panel loaded 7 comments while the article says 5, so the button shows 7.
    return std::max(m_commentCount, m_article ? m_article->commentCount : 0);
}

void MpArticleState::setArticle(std::optional<MpArticle> article) {
    m_article = std::move(article);
    Q_EMIT articleChanged();
}

QCoro::Task<> MpArticleState::load() {
    QPointer<MpArticleState> self(this);
    std::optional<MpArticle> fetched;
    std::optional<QString> failure;
    try {
        fetched = co_await APIService::mpArticle(m_articleId);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (fetched) {
        self->setArticle(fetched);
        self->setCommentCount(fetched->commentCount);
    } else {
        // On failure the seed stands in and its count starts the shared comment count; with no
        // seed the article stays empty and the count is 0.
        self->setArticle(self->m_seed);
        self->setCommentCount(self->m_seed ? self->m_seed->commentCount : 0);
        if (self->m_store && failure) self->m_store->reportError(*failure);
    }
    // m_loading starts true and is cleared only here, whichever way the fetch ended.
    self->m_loading = false;
    Q_EMIT self->loadingChanged();
}

QCoro::Task<> MpArticleState::toggleLike() {
    if (!m_article) co_return;
    QPointer<MpArticleState> self(this);
    QPointer<OfficialAccountsStore> store = m_store;
    const qint64 id = m_article->id;
    std::optional<QString> failure;
    try {
        co_await APIService::mpArticleLike(id);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // The failure is reported through the store copy even if the reader has closed.
    if (failure) {
        if (store) store->reportError(*failure);
        co_return;
    }
    // The article is re-read after the await, so the flip applies to whatever load() set
    // meanwhile.
    if (!self || !self->m_article) co_return;
    MpArticle next = *self->m_article;
    // Example: liked with a count of 0 gives 0, not -1; unliked with 4 gives 5.
    next.likeCount = next.liked ? std::max<qint64>(0, next.likeCount - 1) : next.likeCount + 1;
    next.liked = !next.liked;
    self->setArticle(std::move(next));
}

std::optional<MpAccount> MpArticleState::publisher() const {
    if (!m_article || !m_article->mpId) return std::nullopt;
    MpAccount account;
    account.id = *m_article->mpId;
    account.name = m_article->mpName.value_or(QStringLiteral("公众号"));
    account.avatar = m_article->mpAvatar;
    return account;
}

} // namespace kivo
