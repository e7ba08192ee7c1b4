// The app lock: locked here at once, unlocked only through the phone.

#include "services/store/app_state.h"

#include "network/api/api_login.h"
#include "util/api_error.h"
#include "util/log.h"

namespace kivo {

namespace {

// Spells a boolean as text for log lines.
QString yesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The "bizdata" of a notice as the log line shows it, lower-cased.
QString bizText(const QJsonObject& body) {
    // A missing or null bizdata falls through every branch and yields an empty string.
    const QJsonValue value = body.value(QLatin1StringView("bizdata"));
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    else if (value.isBool())
        text = yesNo(value.toBool());
    else if (value.isObject() || value.isArray())
        text = QStringLiteral("%1 entries")
                   .arg(value.isObject() ? value.toObject().size() : value.toArray().size());
    // The text is cut to 200 characters before lower-casing. An object {"a":1,"b":2} shows as "2
    // entries".
    return text.left(200).toLower();
}

} // namespace

// The lock is applied locally before the server is told, and the report runs on its own. A failed
// report is only logged and toasted; the app stays locked.
void AppState::lockApp() {
    if (!m_isLoggedIn) return;
    setAppLocked(true);
    setUnlockRequestPending(false);
    // The coroutine takes a QPointer instead of using this, since it can finish after AppState is
    // gone. The toast is then skipped, but the log line is still written.
    auto report = [](QPointer<AppState> self) -> QCoro::Task<> {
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
    [[maybe_unused]] auto task = report(QPointer<AppState>(this));
}

void AppState::requestUnlockFromPhone() {
    // An unlock is asked for only while logged in and locked. Busy is cleared after either
    // outcome, and pending is set only on success. If AppState is gone when the reply arrives,
    // neither flag is touched.
    if (!m_isLoggedIn || !m_isAppLocked) return;
    setUnlockRequestBusy(true);
    auto request = [](QPointer<AppState> self) -> QCoro::Task<> {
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
            self->setUnlockRequestPending(true);
            self->showToast(QStringLiteral("已发送解锁请求，请在手机上确认"));
            logLine(QStringLiteral("[appLock] requestUnlock ok"));
        } else {
            logLine(QStringLiteral("[appLock] requestUnlock error: ") + failure);
            self->showToast(failure);
        }
        self->setUnlockRequestBusy(false);
    };
    [[maybe_unused]] auto task = request(QPointer<AppState>(this));
}

// Called after each handshake. A failed query is only logged and leaves the current lock state as
// it was.
QCoro::Task<> AppState::syncAppLockStatus() {
    if (!m_isLoggedIn) co_return;
    QPointer<AppState> self(this);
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
    // A missing field counts as 0, meaning not locked and no request pending.
    const bool locked = status->locked.value_or(0) != 0;
    const bool requested = status->unlockRequested.value_or(0) != 0;
    applyLockState(locked, requested);
    logLine(QStringLiteral("[appLock] status locked=%1 unlockReq=%2")
                .arg(yesNo(locked), yesNo(requested)));
}

void AppState::applyLockState(bool locked, bool unlockRequested) {
    setAppLocked(locked);
    // A pending unlock request is kept only while locked, and unlocking also ends any busy state.
    setUnlockRequestPending(locked && unlockRequested);
    if (!locked) setUnlockRequestBusy(false);
}

// Returns true when the notice carries lock code 35, 36 or 37. A false result makes dispatchFrame
// start a session refresh.
bool AppState::handleAppLockSysNtf(const std::optional<QJsonObject>& body) {
    if (!body) return false;
    const std::optional<qint64> code = intValue(body->value(QLatin1StringView("code")));
    if (!code) return false;
    const QString biz = bizText(*body);
    switch (*code) {
    // Code 35 locks and clears any pending request. Code 36 unlocks and clears pending and busy.
    // Code 37 is only logged.
    case 35:
        setAppLocked(true);
        setUnlockRequestPending(false);
        logLine(QStringLiteral("[appLock] ← IM 35 locked biz=") + biz);
        return true;
    case 36:
        setAppLocked(false);
        setUnlockRequestPending(false);
        setUnlockRequestBusy(false);
        showToast(QStringLiteral("已解锁"));
        logLine(QStringLiteral("[appLock] ← IM 36 unlocked biz=") + biz);
        return true;
    case 37:
        logLine(QStringLiteral("[appLock] ← IM 37 requestUnlock (ignore on PC) biz=") + biz);
        return true;
    default:
        return false;
    }
}

} // namespace kivo
