#pragma once

// The profile of one official account: the header with its name, the
// profile card with the follow toggle and the way into its conversation,
// and the articles it has pushed. Presented by the hub (both callbacks) and
// by a chat's account card (no conversation callback: the sheet then opens
// the conversation over itself).

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_article.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kivo {

class AvatarView;
class MpAccountDetailState;
class MpRowListView;
class OfficialAccountsStore;
class WebViews;

class MpAccountDetailSheet : public QDialog {
    Q_OBJECT
public:
    using OpenArticle = std::function<void(const MpArticle&)>;
    using OpenSession = std::function<void(const MpAccount&)>;

    // web: the web engine's views, for the articles opened from here.
    MpAccountDetailSheet(OfficialAccountsStore& store, const MpAccount& account,
                         OpenArticle onOpenArticle, OpenSession onOpenSession, WebViews* web,
                         QWidget* parent = nullptr);

    MpAccountDetailState* state() const { return m_state; }
    QPushButton* followButton() const { return m_follow; }
    QPushButton* sessionButton() const { return m_session; }
    QPushButton* closeButton() const { return m_close; }
    MpRowListView* feedList() const { return m_feed; }
    // The conversation this sheet opened over itself; null when none.
    QDialog* sessionSheet() const { return m_sessionSheet; }
    QString factText() const;
    // Which of the spinner, the articles and "暂无推送文章" shows.
    enum class FeedPage { loading, articles, empty };
    FeedPage feedPage() const;

    static QString factLine(const MpAccount& account);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renderAccount();
    void renderFeed();
    void renderFollow();
    void openSession();

    OfficialAccountsStore& m_store;
    WebViews* m_web = nullptr;
    MpAccountDetailState* m_state = nullptr;
    OpenArticle m_onOpenArticle;
    OpenSession m_onOpenSession;
    QLabel* m_title = nullptr;
    AvatarView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_seal = nullptr;
    QLabel* m_intro = nullptr;
    QLabel* m_fact = nullptr;
    QPushButton* m_follow = nullptr;
    QPushButton* m_session = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_feedStack = nullptr;
    MpRowListView* m_feed = nullptr;
    QPointer<QDialog> m_sessionSheet;
};

} // namespace kivo
