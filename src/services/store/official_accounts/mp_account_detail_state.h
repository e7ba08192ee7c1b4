#pragma once

// One account's profile sheet: the account as fetched, the articles it has
// pushed (page 1) and the follow toggle. The load ends with its sheet; a
// follow runs to its end and reports its failure even after the sheet has
// closed.

#include "models/official_accounts/mp_account.h"
#include "services/store/lists/mp_article_list_model.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class OfficialAccountsStore;

class MpAccountDetailState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool followBusy READ followBusy NOTIFY followBusyChanged)
    Q_PROPERTY(kivo::MpArticleListModel* feed READ feed CONSTANT)

public:
    MpAccountDetailState(OfficialAccountsStore& store, MpAccount account, QObject* parent);

    const MpAccount& account() const { return m_account; }
    const std::optional<MpAccount>& detail() const { return m_detail; }
    // What the sheet shows: the fetched (or toggled) account, else the given one.
    const MpAccount& shown() const { return m_detail ? *m_detail : m_account; }
    MpArticleListModel* feed() const { return m_feed; }
    bool busy() const { return m_busy; }
    bool followBusy() const { return m_followBusy; }

    // The detail and the feed together; the feed once more when either
    // failed, and the failure reported only when no article came.
    QCoro::Task<> load();
    // Follows or unfollows the shown account; the follower count stays.
    QCoro::Task<> toggleFollow();

Q_SIGNALS:
    void busyChanged();
    void followBusyChanged();
    void detailChanged();

private:
    void setBusy(bool on);
    void setFollowBusy(bool on);
    void setDetail(MpAccount account);

    QPointer<OfficialAccountsStore> m_store;
    MpAccount m_account;
    std::optional<MpAccount> m_detail;
    MpArticleListModel* m_feed = nullptr;
    bool m_busy = false;
    bool m_followBusy = false;
};

} // namespace kivo
