// Bootstrap, password and QR-code login, and logout. What follows a sign-in
// (the IM connection, the lists) and what a sign-out drops are the session
// steps AppState provides.

#include "services/store/account_store_p.h"

#include "config/app_config.h"
#include "network/api/api_login.h"
#include "network/api/api_qr_login.h"
#include "network/cookie_store.h"
#include "util/api_error.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace kivo {

namespace {

// How many times completeQRLogin reads the current user before it gives up, waiting
// qrLoginRetryDelay after each miss.
constexpr int kQRLoginTries = 3;

} // namespace

QCoro::Task<> AccountStore::bootstrap() {
    // Runs at most once per store; later calls return at once.
    if (d->m_bootstrapStarted) co_return;
    d->m_bootstrapStarted = true;
    QPointer<AccountStore> self(this);
    d->set(d->m_isBootstrapping, true, &AccountStore::isBootstrappingChanged);
    // The saved cookies go back into the HTTP cookie storage before the first request, so the
    // saved session is sent with it.
    CookieStore::shared().restoreToHTTPCookieStorage();

    bool configured = true;
    try {
        co_await APIService::fetchBaseConfig();
    } catch (const std::exception&) {
        configured = false;
    }
    if (!self) co_return;
    // A failed config fetch or a missing user both end signed out, and an error reading the user
    // counts as no session; every path that reaches its end with the store alive emits
    // bootstrapFinished.
    if (!configured) {
        d->signedOutEnd();
        co_return;
    }

    std::optional<User> user;
    try {
        user = co_await APIService::currentUser();
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    if (!user) {
        d->signedOutEnd();
        co_return;
    }
    // adoptUser awaits the after-sign-in steps, so isBootstrapping stays true until the IM
    // connection has been opened and the lists are loaded.
    co_await d->adoptUser(*user);
    if (!self) co_return;
    d->set(d->m_isBootstrapping, false, &AccountStore::isBootstrappingChanged);
    Q_EMIT bootstrapFinished();
}

void AccountStore::Private::signedOutEnd() {
    set(m_isLoggedIn, false, &AccountStore::isLoggedInChanged);
    set(m_currentUser, std::optional<User>(), &AccountStore::currentUserChanged);
    set(m_isBootstrapping, false, &AccountStore::isBootstrappingChanged);
    Q_EMIT q->bootstrapFinished();
}

// The user is stored and marked signed in before the session steps run; with no afterSignIn step
// set, signing in ends here.
QCoro::Task<> AccountStore::Private::adoptUser(User user) {
    set(m_currentUser, std::optional<User>(std::move(user)), &AccountStore::currentUserChanged);
    set(m_isLoggedIn, true, &AccountStore::isLoggedInChanged);
    if (!steps.afterSignIn) co_return;
    auto following = steps.afterSignIn();
    co_await std::move(following);
}

QCoro::Task<> AccountStore::login(QString username, QString password) {
    QPointer<AccountStore> self(this);
    // loginBusy stays true through the after-sign-in steps; a failed login puts its error text in
    // the alert instead.
    d->set(d->m_loginBusy, true, &AccountStore::loginBusyChanged);
    clearErrorMessage();
    std::optional<User> user;
    QString failure;
    try {
        user = co_await APIService::login(username, password);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (user) {
        co_await d->adoptUser(*user);
        if (!self) co_return;
    } else {
        setErrorMessage(failure);
    }
    d->set(d->m_loginBusy, false, &AccountStore::loginBusyChanged);
}

void AccountStore::clearSessionCookies() {
    CookieStore::shared().clear();
}

QCoro::Task<LoginQRCode> AccountStore::fetchLoginQRCode() {
    co_return co_await APIService::fetchLoginQRCode();
}

QCoro::Task<QRCheckResult> AccountStore::checkLoginQRCode(QString uuid) {
    co_return co_await APIService::checkLoginQRCode(std::move(uuid));
}

QCoro::Task<> AccountStore::completeQRLogin() {
    QPointer<AccountStore> self(this);
    d->set(d->m_loginBusy, true, &AccountStore::loginBusyChanged);
    // The session cookies the QR check left in the HTTP cookie storage are saved for the API base
    // URL before the user is read, so a later bootstrap can restore them.
    CookieStore::shared().saveFromHTTPCookieStorage(AppConfig::apiBaseURL());
    QString failure;
    // The user is read up to kQRLoginTries times; base-config failures are ignored, and the alert
    // shows the error of the last failed user read. E.g. miss, miss, hit: two waits, then the user
    // is adopted.
    for (int attempt = 1; attempt <= kQRLoginTries; ++attempt) {
        try {
            co_await APIService::fetchBaseConfig();
        } catch (const std::exception&) {
        }
        if (!self) co_return;
        std::optional<User> user;
        try {
            user = co_await APIService::currentUser();
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        if (!self) co_return;
        if (user) {
            co_await d->adoptUser(*user);
            if (!self) co_return;
            d->set(d->m_loginBusy, false, &AccountStore::loginBusyChanged);
            co_return;
        }
        // A single-shot QTimer awaited through QCoro pauses this coroutine without blocking the
        // event loop.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(d->options.timings.qrLoginRetryDelay);
        co_await wait;
        if (!self) co_return;
    }
    setErrorMessage(failure);
    d->set(d->m_loginBusy, false, &AccountStore::loginBusyChanged);
}

QCoro::Task<> AccountStore::logout() {
    QPointer<AccountStore> self(this);
    try {
        co_await APIService::logout();
    } catch (const std::exception&) {
        // The local logout follows whatever the server says.
    }
    if (!self) co_return;
    handleLogout(true);
}

// The owner is read before the user is cleared, because dropSession needs to know whose lists to
// drop. The connection is closed first, so no frames for the departing user arrive while state is
// reset; cookies are cleared only when clearRemote is set.
void AccountStore::handleLogout(bool clearRemote) {
    const std::optional<qint64> owner = currentUid();
    if (d->steps.disconnect) d->steps.disconnect();
    if (clearRemote) CookieStore::shared().clear();
    d->set(d->m_isLoggedIn, false, &AccountStore::isLoggedInChanged);
    d->set(d->m_currentUser, std::optional<User>(), &AccountStore::currentUserChanged);
    d->set(d->m_isAppLocked, false, &AccountStore::isAppLockedChanged);
    d->set(d->m_unlockRequestPending, false, &AccountStore::unlockRequestPendingChanged);
    d->set(d->m_unlockRequestBusy, false, &AccountStore::unlockRequestBusyChanged);
    if (d->steps.dropSession) d->steps.dropSession(owner);
    d->set(d->m_updateAvailable, std::optional<AppUpdateCheckResult>(),
           &AccountStore::updateAvailableChanged);
    // The update result and the settings fetch time are forgotten so the next user starts without
    // them; signedOut comes last.
    d->m_settingsFetchedAt.reset();
    if (d->steps.signedOut) d->steps.signedOut();
}

} // namespace kivo
