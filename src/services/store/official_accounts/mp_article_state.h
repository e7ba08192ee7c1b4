#pragma once

// One article in the reader: fetched by its id once, the seed shown only
// when that fetch fails; the like toggle; the comment count the comment
// panel shares.

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_article.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class OfficialAccountsStore;

class MpArticleState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(
        qint64 commentCount READ commentCount WRITE setCommentCount NOTIFY commentCountChanged)

public:
    MpArticleState(OfficialAccountsStore& store, qint64 articleId, std::optional<MpArticle> seed,
                   QObject* parent);

    qint64 articleId() const { return m_articleId; }
    const std::optional<MpArticle>& seed() const { return m_seed; }
    // The article on screen; nothing while loading and after a failure
    // without a seed.
    const std::optional<MpArticle>& article() const { return m_article; }
    // True until the fetch has ended.
    bool loading() const { return m_loading; }
    qint64 commentCount() const { return m_commentCount; }
    void setCommentCount(qint64 count);
    // What the comments button shows: the larger of the shared count and the
    // article's own.
    qint64 shownCommentCount() const;

    QCoro::Task<> load();
    // One request likes and unlikes; the article changes when the server
    // answered, the count never below 0.
    QCoro::Task<> toggleLike();

    // The publishing account as the reader knows it, for its detail sheet;
    // nothing without an article or its account id.
    std::optional<MpAccount> publisher() const;

Q_SIGNALS:
    void loadingChanged();
    void articleChanged();
    void commentCountChanged();

private:
    void setArticle(std::optional<MpArticle> article);

    QPointer<OfficialAccountsStore> m_store;
    qint64 m_articleId = 0;
    std::optional<MpArticle> m_seed;
    std::optional<MpArticle> m_article;
    bool m_loading = true;
    qint64 m_commentCount = 0;
};

} // namespace kivo
