// The app lock: locked here at once, unlocked only through the phone.

#include "services/store/account_store_p.h"

#include "network/api/api_login.h"
#include "network/im/im_notices.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QPointer>

namespace kivo {

namespace {

// Renders a flag as the text "true" or "false" for the status log line.
QString lockYesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void AccountStore::lockApp() {
    // Signed out: nothing happens. The flags change before the server is told, so the lock shows
    // at once, and any earlier unlock request stops counting as pending.
    if (!d->m_isLoggedIn) return;
    d->set(d->m_isAppLocked, true, &AccountStore::isAppLockedChanged);
    d->set(d->m_unlockRequestPending, false, &AccountStore::unlockRequestPendingChanged);
    // The report runs as a coroutine that is started and not awaited, holding the store only
    // through a QPointer, so lockApp returns at once and a store destroyed during the request is
    // not touched; a failed report leaves the local lock in place and only shows its error as a
    // toast.
    auto report = [](QPointer<AccountStore> self) -> QCoro::Task<> {
        QString failure;
        bool ok = true;
        try {
            co_await APIService::appLockReportLock();
        } catch (const std::exception& error) {
            ok = false;
            failure = errorText(error);
        }
        if (ok) {
            logLine(QStringLiteral("[appLock] reportLock ok"));
            co_return;
        }
        logLine(QStringLiteral("[appLock] reportLock error: ") + failure);
        if (self) self->showToast(failure);
    };
    [[maybe_unused]] auto task = report(QPointer<AccountStore>(this));
}

void AccountStore::requestUnlockFromPhone() {
    // Only a signed-in, locked app can ask; the busy flag stays set while the request is out and
    // is cleared after either outcome, unless the store was destroyed meanwhile.
    if (!d->m_isLoggedIn || !d->m_isAppLocked) return;
    d->set(d->m_unlockRequestBusy, true, &AccountStore::unlockRequestBusyChanged);
    auto request = [](QPointer<AccountStore> self) -> QCoro::Task<> {
        QString failure;
        bool ok = true;
        try {
            co_await APIService::appLockRequestUnlock();
        } catch (const std::exception& error) {
            ok = false;
            failure = errorText(error);
        }
        if (!self) co_return;
        if (ok) {
            // Pending is set only after the server accepted the request; applyLockState and the
            // lock and unlock notices clear it.
            self->d->set(self->d->m_unlockRequestPending, true,
                         &AccountStore::unlockRequestPendingChanged);
            self->showToast(QStringLiteral("已发送解锁请求，请在手机上确认"));
            logLine(QStringLiteral("[appLock] requestUnlock ok"));
        } else {
            logLine(QStringLiteral("[appLock] requestUnlock error: ") + failure);
            self->showToast(failure);
        }
        self->d->set(self->d->m_unlockRequestBusy, false, &AccountStore::unlockRequestBusyChanged);
    };
    [[maybe_unused]] auto task = request(QPointer<AccountStore>(this));
}

QCoro::Task<> AccountStore::syncAppLockStatus() {
    // On a failed request only a log line is written and the local flags stay as they were.
    if (!d->m_isLoggedIn) co_return;
    QPointer<AccountStore> self(this);
    std::optional<APIService::AppLockStatus> status;
    QString failure;
    try {
        status = co_await APIService::appLockStatus();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!status) {
        logLine(QStringLiteral("[appLock] status error: ") + failure);
        co_return;
    }
    // Missing fields count as 0: a reply with locked=1 and no unlockRequested gives locked true,
    // requested false.
    const bool locked = status->locked.value_or(0) != 0;
    const bool requested = status->unlockRequested.value_or(0) != 0;
    applyLockState(locked, requested);
    logLine(QStringLiteral("[appLock] status locked=%1 unlockReq=%2")
                .arg(lockYesNo(locked), lockYesNo(requested)));
}

void AccountStore::applyLockState(bool locked, bool unlockRequested) {
    d->set(d->m_isAppLocked, locked, &AccountStore::isAppLockedChanged);
    // A request only counts as pending while locked: applyLockState(false, true) leaves it false.
    // Busy is cleared only on unlock, so a request still in flight keeps it set while the app
    // stays locked.
    d->set(d->m_unlockRequestPending, locked && unlockRequested,
           &AccountStore::unlockRequestPendingChanged);
    if (!locked) d->set(d->m_unlockRequestBusy, false, &AccountStore::unlockRequestBusyChanged);
}

// True means the notice was one of the three lock codes and is used up, and AppState then skips
// the session refresh it does for other user notices; the unlock-request code is only logged.
bool AccountStore::applyAppLockNotice(const UserSysNotice& notice) {
    using Code = UserSysNotice::Code;
    if (notice.is(Code::appLocked)) {
        d->set(d->m_isAppLocked, true, &AccountStore::isAppLockedChanged);
        d->set(d->m_unlockRequestPending, false, &AccountStore::unlockRequestPendingChanged);
        logLine(QStringLiteral("[appLock] ← IM 35 locked biz=") + notice.bizText);
        return true;
    }
    if (notice.is(Code::appUnlocked)) {
        d->set(d->m_isAppLocked, false, &AccountStore::isAppLockedChanged);
        d->set(d->m_unlockRequestPending, false, &AccountStore::unlockRequestPendingChanged);
        d->set(d->m_unlockRequestBusy, false, &AccountStore::unlockRequestBusyChanged);
        showToast(QStringLiteral("已解锁"));
        logLine(QStringLiteral("[appLock] ← IM 36 unlocked biz=") + notice.bizText);
        return true;
    }
    if (notice.is(Code::unlockRequested)) {
        logLine(QStringLiteral("[appLock] ← IM 37 requestUnlock (ignore on PC) biz=") +
                notice.bizText);
        return true;
    }
    return false;
}

} // namespace kivo
