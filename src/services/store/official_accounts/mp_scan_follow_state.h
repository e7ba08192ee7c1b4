#pragma once

// Following an official account from the pasted text of its QR code: a
// profile link previews the account with a follow button, a scan ticket
// shows its account with a confirm button. One request at a time; every
// failure shows in the status line and in the alert, the alert also when the
// sheet has closed before the answer came.

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_scan_info.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class OfficialAccountsStore;

class MpScanFollowState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    MpScanFollowState(OfficialAccountsStore& store, QObject* parent);

    bool busy() const { return m_busy; }
    QString status() const { return m_status; }
    const std::optional<MpScanInfo>& info() const { return m_info; }
    const std::optional<MpAccount>& previewAccount() const { return m_previewAccount; }

    // Recognises the pasted text and fetches the account or ticket it names.
    QCoro::Task<> parse(QString raw);
    // Follows the previewed account; only its followed flag changes.
    QCoro::Task<> followAccount(MpAccount account);
    // Confirms the looked-up ticket, then shows its account when it names one.
    QCoro::Task<> confirmScan();

Q_SIGNALS:
    void busyChanged();
    void statusChanged();
    // The cards changed: the ticket, the previewed account or its flag.
    void cardsChanged();

private:
    void setBusy(bool on);
    void setStatus(const QString& text);
    void fail(const QString& text);

    QPointer<OfficialAccountsStore> m_store;
    bool m_busy = false;
    QString m_status;
    std::optional<MpScanInfo> m_info;
    std::optional<MpAccount> m_previewAccount;
};

} // namespace kivo
