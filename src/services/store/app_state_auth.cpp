// Bootstrap, the after-login sequence, password and QR-code login, logout.

#include "services/store/app_state.h"

#include "config/app_config.h"
#include "models/login/im_server_info.h"
#include "network/api/api_login.h"
#include "network/api_client.h"
#include "network/cookie_store.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/group_list_model.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/lists/session_list_model.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "util/app_state_bridge.h"
#include "util/log.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <qcoro/qcorotimer.h>

namespace kivo {

namespace {

// UserDefaults key read by afterLogin; when it is true, every visible top-level window is raised
// after each sign-in, whether the sign-in came from bootstrap, password login or QR login.
constexpr auto kBringFrontOnLaunch = "kivo.bringFrontOnLaunch";
constexpr auto kCurrentUserPath = "/user/curr";
constexpr auto kIMServerPath = "/im/imserver";
constexpr auto kLogoutPath = "/logout";
// Number of rounds completeQRLogin makes. Each round fetches the base config and then the current
// user. Each round that finds no user waits qrLoginRetryDelay before the next, so the error shows
// after three rounds and three waits.
constexpr int kQRLoginTries = 3;

// Returns at once when no QGuiApplication exists. Otherwise it raises each visible top-level
// window and asks for it to be activated; hidden windows stay as they are.
void bringApplicationToFront() {
    if (!qGuiApp) return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->requestActivate();
    }
}

} // namespace

// Asks the server who is signed in, using the cookies already in the HTTP cookie storage. It
// throws when the request fails; bootstrap treats that as signed out and completeQRLogin as a
// round to retry.
QCoro::Task<User> AppState::fetchCurrentUser() {
    // Built by hand rather than through the catalogue: a form POST with an
    // empty body and no suffix, the common headers added when it is sent.
    APIRequest request;
    request.method = "POST";
    request.url = AppConfig::apiURL(QString::fromLatin1(kCurrentUserPath), PathSuffix::none);
    request.contentType = "application/x-www-form-urlencoded; charset=UTF-8";
    request.body = APIClient::formURLEncodedBody({});
    co_return co_await APIClient::shared().perform<User>(std::move(request));
}

// Runs at most once per AppState because of m_bootstrapStarted. The order matters: saved cookies
// first, then the base config, then the current user. Each path that still has a live AppState
// ends with bootstrapping false and bootstrapFinished emitted, through signedOutEnd or at the end.
QCoro::Task<> AppState::bootstrap() {
    if (m_bootstrapStarted) co_return;
    m_bootstrapStarted = true;
    // Checked after every await: if the AppState is destroyed while a request is pending, the
    // coroutine returns without touching any member.
    QPointer<AppState> self(this);
    setBootstrapping(true);
    // Cookies from an earlier run must be in place before the first request, so that
    // fetchCurrentUser can find a still-valid login without asking for a password.
    CookieStore::shared().restoreToHTTPCookieStorage();

    bool configured = true;
    try {
        co_await APIService::fetchBaseConfig();
    } catch (const std::exception&) {
        configured = false;
    }
    if (!self) co_return;
    // A failed base-config fetch ends bootstrap signed out; the user fetch is not tried.
    if (!configured) {
        signedOutEnd();
        co_return;
    }

    std::optional<User> user;
    try {
        user = co_await fetchCurrentUser();
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    // No user, whether the fetch threw or the cookies no longer sign anyone in, means the
    // signed-out start.
    if (!user) {
        signedOutEnd();
        co_return;
    }
    // adoptUser awaits the whole afterLogin chain, so bootstrapFinished comes only after sessions,
    // contacts, settings and the app-lock status have been fetched.
    co_await adoptUser(*user);
    if (!self) co_return;
    setBootstrapping(false);
    Q_EMIT bootstrapFinished();
}

// The signed-out end of bootstrap: it clears the user and the bridge, then finishes the same way
// as the signed-in path.
void AppState::signedOutEnd() {
    setLoggedIn(false);
    setCurrentUser(std::nullopt);
    AppStateBridge::clear();
    setBootstrapping(false);
    Q_EMIT bootstrapFinished();
}

// Shared by bootstrap, password login and QR login. The user and the bridge are set before
// loggedIn turns true, so anything reacting to loggedIn already sees the user.
QCoro::Task<> AppState::adoptUser(User user) {
    setCurrentUser(user);
    AppStateBridge::set(user.id, user.displayName(), user.avatar);
    setLoggedIn(true);
    co_await afterLogin();
}

// The IM connection is opened only when the server info has both an ip and a port. If the request
// throws, the error is shown, no connection is opened, and the refreshes below still run.
QCoro::Task<> AppState::afterLogin() {
    QPointer<AppState> self(this);
    if (UserDefaults::boolValue(QString::fromLatin1(kBringFrontOnLaunch), false))
        bringApplicationToFront();
    // Cached sessions are restored before the network refreshes below.
    restoreSessionCacheIfNeeded();

    std::optional<IMServerInfo> server;
    bool requestFailed = false;
    try {
        auto request = APIClient::shared().postJSON<IMServerInfo>(
            QString::fromLatin1(kIMServerPath), {}, PathSuffix::none);
        server = co_await std::move(request);
    } catch (const std::exception& error) {
        requestFailed = true;
        if (self) setErrorMessage(errorText(error));
    }
    if (!self) co_return;
    if (!requestFailed) {
        // Server info with no ip or no port ends the sequence here. Unlike a thrown request, this
        // also skips the session, contact and settings refreshes.
        if (!server || !server->ip || !server->port) {
            setErrorMessage(QStringLiteral("无法获取 IM 服务器"));
            co_return;
        }
        // ssl is logged as -1 when the server leaves it out.
        logLine(QStringLiteral("[IM] server %1:%2 ssl=%3")
                    .arg(*server->ip)
                    .arg(*server->port)
                    .arg(server->ssl.value_or(-1)));
        m_im->connect(*server->ip, int(*server->port), server->useTLS());
    }

    // The refreshes are forced and awaited one after another in this order; a destroyed AppState
    // stops the chain at the next check.
    co_await refreshSessions(true);
    if (!self) co_return;
    co_await refreshContacts(true);
    if (!self) co_return;
    co_await refreshUserSettings(true);
    if (!self) co_return;
    co_await syncAppLockStatus();
    if (!self) co_return;
    // Desktop-notification permission is asked for here once the desktop
    // notification service exists.
    QMetaObject::invokeMethod(
        this, [this] { [[maybe_unused]] auto task = checkForAppUpdate(true); },
        Qt::QueuedConnection);
}

// loginBusy stays true for the whole attempt; on success that includes the full afterLogin chain
// inside adoptUser. Any earlier error message is cleared first.
QCoro::Task<> AppState::login(QString username, QString password) {
    QPointer<AppState> self(this);
    setLoginBusy(true);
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
        co_await adoptUser(*user);
        if (!self) co_return;
    } else {
        setErrorMessage(failure);
    }
    setLoginBusy(false);
}

// The cookies the QR flow put in the HTTP cookie storage are saved into the CookieStore first, so
// the next bootstrap can restore them.
QCoro::Task<> AppState::completeQRLogin() {
    QPointer<AppState> self(this);
    setLoginBusy(true);
    CookieStore::shared().saveFromHTTPCookieStorage(AppConfig::apiBaseURL());
    QString failure;
    for (int attempt = 1; attempt <= kQRLoginTries; ++attempt) {
        try {
            // A failed config fetch does not end the round; the user fetch is still tried.
            co_await APIService::fetchBaseConfig();
        } catch (const std::exception&) {
        }
        if (!self) co_return;
        std::optional<User> user;
        try {
            user = co_await fetchCurrentUser();
        } catch (const std::exception& error) {
            // Only the last round's error is kept; it is the text shown after the final round.
            failure = errorText(error);
        }
        if (!self) co_return;
        if (user) {
            co_await adoptUser(*user);
            if (!self) co_return;
            setLoginBusy(false);
            co_return;
        }
        // A local single-shot timer awaited through QCoro. The QPointer check after it covers an
        // AppState destroyed during the wait.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(m_options.timings.qrLoginRetryDelay);
        co_await wait;
        if (!self) co_return;
    }
    setErrorMessage(failure);
    setLoginBusy(false);
}

// The server call's outcome does not matter: handleLogout(true) runs whenever the AppState still
// exists.
QCoro::Task<> AppState::logout() {
    QPointer<AppState> self(this);
    try {
        auto request = APIClient::shared().postJSON<EmptyData>(QString::fromLatin1(kLogoutPath), {},
                                                               PathSuffix::none);
        co_await std::move(request);
    } catch (const std::exception&) {
        // The local logout follows whatever the server says.
    }
    if (!self) co_return;
    handleLogout(true);
}

// The owner id is read before the current user is cleared, because writeSessionCache needs to know
// whose history it stores. clearRemote false keeps the saved cookies.
void AppState::handleLogout(bool clearRemote) {
    const std::optional<qint64> owner =
        m_currentUser ? std::optional<qint64>(m_currentUser->id) : std::nullopt;
    // The IM connection is closed first, before the stores it feeds are cleared.
    m_im->disconnect(false);
    if (clearRemote) CookieStore::shared().clear();
    setLoggedIn(false);
    setCurrentUser(std::nullopt);
    AppStateBridge::clear();
    setAppLocked(false);
    setUnlockRequestPending(false);
    setUnlockRequestBusy(false);
    // With keepChatHistory on, the session cache is written for the departing user. Otherwise it
    // is removed and the app cache is cleared in the background; that clearing is not awaited.
    if (LocalPrefs::keepChatHistory()) {
        writeSessionCache(owner);
    } else {
        removeSessionCache();
        [[maybe_unused]] auto clearing = AppCache::clearAsync(false);
    }
    resetAfterLogout();
    setWsConnected(false);
}

// Returns the per-sign-in state to empty: queued and sent frames, the send fingerprint, lists,
// selection and the feeds. The fetchedAt stamps are reset so the next sign-in's refreshes are not
// throttled.
void AppState::resetAfterLogout() {
    m_pendingFrames.clear();
    m_sentFrames.clear();
    m_lastSendFingerprint.reset();
    m_lastSendAt.reset();
    clearPatRecord();
    m_sessions->clear();
    m_messages->clear();
    m_friends->clear();
    m_groups->clear();
    setSelectedSessionID(std::nullopt);
    setUpdateAvailable(std::nullopt);
    // A feed page still on its way belongs to this sign-in: it is dropped.
    ++m_feedEpoch;
    resetMoments();
    resetChannels();
    m_sessionsFetchedAt.reset();
    m_contactsFetchedAt.reset();
    m_settingsFetchedAt.reset();
}

// Drops the chats and messages and their cache but keeps the sign-in, contacts and the IM
// connection.
void AppState::clearLocalChatHistory() {
    m_sessions->clear();
    m_messages->clear();
    setSelectedSessionID(std::nullopt);
    removeSessionCache();
    [[maybe_unused]] auto clearing = AppCache::clearAsync(false);
}

} // namespace kivo
