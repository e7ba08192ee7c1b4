#pragma once

// The official accounts: the hub's three lists (recommended, followed,
// articles) and the scopes of the sheets that open from it (an account's
// detail, the conversation with it, an article with its comments, following
// from pasted QR content). Views read this store and the scopes it makes and
// call their operations; only they talk to the server. Failures the user is
// shown leave through errorRaised, which the root store passes to the
// account store's alert. Every request runs in the signed-in user's session,
// so the store holds no user of its own; the root clears the hub (resetHub)
// when that user signs out. Main thread only.

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_article.h"
#include "services/store/lists/mp_account_list_model.h"
#include "services/store/lists/mp_article_list_model.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivo {

class MpAccountDetailState;
class MpArticleState;
class MpCommentsState;
class MpConversationState;
class MpScanFollowState;

class OfficialAccountsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(HubTab hubTab READ hubTab WRITE setHubTab NOTIFY hubTabChanged)
    Q_PROPERTY(bool hubLoading READ hubLoading NOTIFY hubLoadingChanged)
    Q_PROPERTY(kivo::MpAccountListModel* recommended READ recommended CONSTANT)
    Q_PROPERTY(kivo::MpAccountListModel* followed READ followed CONSTANT)
    Q_PROPERTY(kivo::MpArticleListModel* articles READ articles CONSTANT)

public:
    // The hub's segments, in order.
    enum class HubTab { discover, followed, articles };
    Q_ENUM(HubTab)
    static QString rawValue(HubTab tab);
    static std::optional<HubTab> hubTabFromRaw(const QString& raw);
    static QString hubTabTitle(HubTab tab);

    struct Options {
        // Milliseconds since 1970: the ids of the items a conversation adds.
        std::function<qint64()> nowMs;
    };

    explicit OfficialAccountsStore(QObject* parent = nullptr);
    explicit OfficialAccountsStore(Options options, QObject* parent = nullptr);
    ~OfficialAccountsStore() override;

    // --- The hub -------------------------------------------------------------
    HubTab hubTab() const { return m_hubTab; }
    // Shows another segment and loads its list; the segment's last list shows
    // meanwhile.
    void setHubTab(HubTab tab);
    bool hubLoading() const { return m_hubLoading; }
    MpAccountListModel* recommended() const { return m_recommended; }
    MpAccountListModel* followed() const { return m_followed; }
    MpArticleListModel* articles() const { return m_articles; }
    bool hubListsEmpty() const;
    // A hub shown afresh: the first segment, empty lists; loads started for
    // an earlier hub write nothing.
    void resetHub();
    // Loads page 1 of the selected segment's list. Loads are not serialised:
    // each writes only its own segment's list, and the first to end clears
    // hubLoading. A failure keeps the list and is reported.
    QCoro::Task<> reload();

    // --- Sheet scopes, owned by `owner` (the sheet) --------------------------
    MpAccountDetailState* makeAccountDetail(const MpAccount& account, QObject* owner);
    MpConversationState* makeConversation(const MpAccount& account, QObject* owner);
    MpArticleState* makeArticle(qint64 articleId, std::optional<MpArticle> seed, QObject* owner);
    // `reader` is the article whose comment count the panel shares; without
    // one the panel keeps its own count.
    MpCommentsState* makeComments(qint64 articleId, MpArticleState* reader, QObject* owner);
    MpScanFollowState* makeScanFollow(QObject* owner);

    // What a failure shows the user.
    void reportError(const QString& message);
    qint64 nowMs() const;

Q_SIGNALS:
    void hubTabChanged();
    void hubLoadingChanged();
    void errorRaised(const QString& message);

private:
    void setHubLoading(bool on);

    Options m_options;
    HubTab m_hubTab = HubTab::discover;
    bool m_hubLoading = false;
    // Moved on by resetHub: a load started before writes nothing.
    quint64 m_hubGeneration = 0;
    MpAccountListModel* m_recommended = nullptr;
    MpAccountListModel* m_followed = nullptr;
    MpArticleListModel* m_articles = nullptr;
};

} // namespace kivo
