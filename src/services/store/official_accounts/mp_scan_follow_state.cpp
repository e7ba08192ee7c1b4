/*
 * Drives the follow-by-QR sheet: parse sorts pasted text into a profile id or a scan ticket and
 * fetches the account or the ticket info, and followAccount and confirmScan act on what was
 * fetched. Each operation sets busy, awaits a request, and after the await reaches its members
 * only through a QPointer to itself, because the sheet may be gone by then. The store is held the
 * same way, so a late failure can still reach the alert. The status line and the alert share one
 * path through fail.
 */
#include "services/store/official_accounts/mp_scan_follow_state.h"

#include "models/official_accounts/mp_scan_text.h"
#include "network/api/api_official_accounts.h"
#include "services/store/official_accounts_store.h"
#include "util/api_error.h"

namespace kivo {

MpScanFollowState::MpScanFollowState(OfficialAccountsStore& store, QObject* parent)
    : QObject(parent)
    , m_store(&store) {
}

void MpScanFollowState::setBusy(bool on) {
    if (m_busy == on) return;
    m_busy = on;
    Q_EMIT busyChanged();
}

void MpScanFollowState::setStatus(const QString& text) {
    if (m_status == text) return;
    m_status = text;
    Q_EMIT statusChanged();
}

// Shows a failure twice: in the sheet's status line and, while the store still exists, in the
// store's alert.
void MpScanFollowState::fail(const QString& text) {
    setStatus(text);
    if (m_store) m_store->reportError(text);
}

// Blank or whitespace-only input returns before busy is set, and the old cards stay as they were.
QCoro::Task<> MpScanFollowState::parse(QString raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) co_return;
    QPointer<MpScanFollowState> self(this);
    QPointer<OfficialAccountsStore> store = m_store;
    setBusy(true);
    // Both cards are cleared before the request, so a new paste never shows the previous account
    // or ticket next to the new status.
    m_info.reset();
    m_previewAccount.reset();
    Q_EMIT cardsChanged();
    setStatus(QString());
    // A profile id is tried before a ticket. Text that yields neither only sets the hint status
    // and sends no request.
    if (const std::optional<qint64> mpId = MpScanText::parseMpProfileId(text)) {
        std::optional<MpAccount> account;
        std::optional<QString> failure;
        try {
            account = co_await APIService::mpDetail(*mpId);
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        // After the await the object may have been destroyed; only the copied store pointer is
        // touched then.
        if (!self) {
            // The sheet closed meanwhile: its failure still reaches the alert.
            if (failure && store) store->reportError(*failure);
            co_return;
        }
        // Exactly one of account and failure is set here, because the request either returned or
        // threw.
        if (account) {
            self->m_previewAccount = std::move(account);
            Q_EMIT self->cardsChanged();
            self->setStatus(QStringLiteral("已识别公众号名片"));
        } else {
            self->fail(failure.value_or(QString()));
        }
    } else if (const std::optional<QString> ticket = MpScanText::parseTicket(text)) {
        std::optional<MpScanInfo> info;
        std::optional<QString> failure;
        try {
            info = co_await APIService::mpScanInfo(*ticket);
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        if (!self) {
            if (failure && store) store->reportError(*failure);
            co_return;
        }
        if (info) {
            self->m_info = std::move(info);
            Q_EMIT self->cardsChanged();
            self->setStatus(QStringLiteral("已识别扫码票据，请确认关注"));
        } else {
            self->fail(failure.value_or(QString()));
        }
    } else {
        setStatus(QStringLiteral("无法识别，请粘贴完整二维码内容"));
    }
    // Reached by every branch that did not return early, including unrecognised text, where no
    // await happened and self is still this.
    self->setBusy(false);
}

// Only account.id goes to the server. The card updated on success is m_previewAccount, not the
// argument.
QCoro::Task<> MpScanFollowState::followAccount(MpAccount account) {
    QPointer<MpScanFollowState> self(this);
    QPointer<OfficialAccountsStore> store = m_store;
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await APIService::mpFollow(account.id);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) {
        if (failure && store) store->reportError(*failure);
        co_return;
    }
    if (failure) {
        self->fail(*failure);
    } else {
        // Without a preview card, only the status changes.
        if (self->m_previewAccount) {
            self->m_previewAccount->followed = true;
            Q_EMIT self->cardsChanged();
        }
        self->setStatus(QStringLiteral("关注成功"));
    }
    self->setBusy(false);
}

// Does nothing unless parse found a ticket. The info is copied before the await, so a later parse
// that resets m_info does not change what this call confirms.
QCoro::Task<> MpScanFollowState::confirmScan() {
    if (!m_info) co_return;
    QPointer<MpScanFollowState> self(this);
    QPointer<OfficialAccountsStore> store = m_store;
    const MpScanInfo info = *m_info;
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await APIService::mpScanConfirm(info.ticket);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // A failed confirm ends here. Busy is cleared only if the sheet still exists.
    if (failure) {
        if (self)
            self->fail(*failure);
        else if (store)
            store->reportError(*failure);
        if (self) self->setBusy(false);
        co_return;
    }
    if (!self) co_return;
    self->setStatus(QStringLiteral("扫码关注成功"));
    // The lookup runs only for a positive id. Busy stays set through this second request.
    if (info.mpId && *info.mpId > 0) {
        std::optional<MpAccount> account;
        try {
            account = co_await APIService::mpDetail(*info.mpId);
        } catch (const std::exception&) {
            // The follow went through; a missing preview is not worth an alert.
        }
        if (!self) co_return;
        // A failed lookup leaves account empty, so the preview card is cleared rather than kept.
        self->m_previewAccount = std::move(account);
        Q_EMIT self->cardsChanged();
    }
    self->setBusy(false);
}

} // namespace kivo
