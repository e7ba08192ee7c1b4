// The account's state, the alert and toasts, the user's server-side
// settings and the update check.

#include "services/store/account_store_p.h"

#include "network/api/api_login.h"
#include "network/api/api_system.h"
#include "network/api_client.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QMetaObject>
#include <QPointer>

namespace kivo {

namespace {

// A user-settings refresh that was not forced is skipped within ten minutes of the last successful
// fetch.
constexpr qint64 kSettingsThrottleSeconds = 600;

} // namespace

AccountStore::Private::Private(AccountStore* owner, const AppStateOptions& storeOptions)
    : q(owner)
    , options(storeOptions) {
    m_toastTimer.setSingleShot(true);
    // The lambda uses q as its context, so the connection ends with the store. It clears only a
    // toast that is still showing.
    QObject::connect(&m_toastTimer, &QTimer::timeout, q, [this] {
        if (!m_toastMessage) return;
        m_toastMessage.reset();
        Q_EMIT q->toastMessageChanged();
    });
}

QDateTime AccountStore::Private::now() const {
    // An injected clock replaces the UTC wall clock for throttling.
    return options.clock ? options.clock() : QDateTime::currentDateTimeUtc();
}

AccountStore::AccountStore(const AppStateOptions& options, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, options)) {
    // This replaces any handler already on the shared client.
    if (d->options.installAuthExpiredHandler) {
        QPointer<AccountStore> self(this);
        APIClient::shared().onAuthExpired = [self] {
            if (!self) return;
            // The queued call runs the logout on the store's thread in a later turn, not inside
            // the client's own call. The second check covers the store being deleted before that
            // turn.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) self->handleLogout(false);
                },
                Qt::QueuedConnection);
        };
    }
}

AccountStore::~AccountStore() {
    // Clears the shared handler only when this store installed one.
    if (d->options.installAuthExpiredHandler) APIClient::shared().onAuthExpired = nullptr;
}

void AccountStore::setSessionSteps(SessionSteps steps) {
    d->steps = std::move(steps);
}

// --- State ------------------------------------------------------------------------

bool AccountStore::isBootstrapping() const {
    return d->m_isBootstrapping;
}

bool AccountStore::isLoggedIn() const {
    return d->m_isLoggedIn;
}

const std::optional<User>& AccountStore::currentUser() const {
    return d->m_currentUser;
}

std::optional<qint64> AccountStore::currentUid() const {
    if (!d->m_currentUser) return std::nullopt;
    return d->m_currentUser->id;
}

std::optional<QString> AccountStore::currentNick() const {
    if (!d->m_currentUser) return std::nullopt;
    return d->m_currentUser->displayName();
}

bool AccountStore::loginBusy() const {
    return d->m_loginBusy;
}

const UserSettings& AccountStore::userSettings() const {
    return d->m_userSettings;
}

bool AccountStore::enterToSend() const {
    return d->m_enterToSend;
}

const std::optional<AppUpdateCheckResult>& AccountStore::updateAvailable() const {
    return d->m_updateAvailable;
}

bool AccountStore::isAppLocked() const {
    return d->m_isAppLocked;
}

bool AccountStore::unlockRequestPending() const {
    return d->m_unlockRequestPending;
}

bool AccountStore::unlockRequestBusy() const {
    return d->m_unlockRequestBusy;
}

// --- Alert and toasts --------------------------------------------------------------

QString AccountStore::errorMessage() const {
    return d->m_errorMessage.value_or(QString());
}

const std::optional<QString>& AccountStore::errorMessageValue() const {
    return d->m_errorMessage;
}

void AccountStore::setErrorMessage(const QString& text) {
    // Empty text means no alert, the same as clearErrorMessage.
    d->set(d->m_errorMessage, text.isEmpty() ? std::nullopt : std::optional<QString>(text),
           &AccountStore::errorMessageChanged);
}

void AccountStore::clearErrorMessage() {
    d->set(d->m_errorMessage, std::optional<QString>(), &AccountStore::errorMessageChanged);
}

QString AccountStore::toastMessage() const {
    return d->m_toastMessage.value_or(QString());
}

void AccountStore::showToast(const QString& text) {
    QPointer<AccountStore> self(this);
    // The toast is applied in a later turn, even when this is called on the store's own thread.
    QMetaObject::invokeMethod(
        this,
        [self, text] {
            if (self) self->d->applyToast(text);
        },
        Qt::QueuedConnection);
}

void AccountStore::Private::applyToast(const QString& text) {
    // Restarting the timer cancels the clearing of the previous toast: every
    // toast stays its full time after it was last shown.
    m_toastTimer.stop();
    set(m_toastMessage, std::optional<QString>(text), &AccountStore::toastMessageChanged);
    // The timer clears the toast after options.timings.toastDuration.
    m_toastTimer.start(options.timings.toastDuration);
}

// --- User settings and the update check ----------------------------------------------

QCoro::Task<> AccountStore::refreshUserSettings(bool force) {
    // secsTo counts from the last fetch to now. At 599 seconds the refresh is skipped and at 600
    // it runs. If the clock has gone backwards, the gap is negative and the refresh is also
    // skipped.
    if (!force && d->m_settingsFetchedAt &&
        d->m_settingsFetchedAt->secsTo(d->now()) < kSettingsThrottleSeconds)
        co_return;
    QPointer<AccountStore> self(this);
    std::optional<QJsonObject> dict;
    QString failure;
    try {
        dict = co_await APIService::currentUserDict();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // The store can be destroyed while the request is awaited.
    if (!self) co_return;
    // Failures are only logged, and the throttle time stays unset or old, so the next call tries
    // again.
    if (!dict) {
        logLine(QStringLiteral("[settings] refresh ") + failure);
        co_return;
    }
    const UserSettings settings = UserSettings::from(*dict);
    d->set(d->m_userSettings, settings, &AccountStore::userSettingsChanged);
    d->set(d->m_enterToSend, settings.enterToSend, &AccountStore::enterToSendChanged);
    // Only a successful fetch starts a new throttle window.
    d->m_settingsFetchedAt = d->now();
    if (d->m_currentUser) {
        User user = *d->m_currentUser;
        // An empty nick keeps the current one and an empty avatar keeps the current avatar, but
        // sign is always overwritten, even with an empty value.
        if (!settings.nick.isEmpty()) user.nick = settings.nick;
        user.sign = settings.sign;
        if (settings.avatar && !settings.avatar->isEmpty()) user.avatar = settings.avatar;
        d->set(d->m_currentUser, std::optional<User>(std::move(user)),
               &AccountStore::currentUserChanged);
    }
}

void AccountStore::patchUserSettings(const std::function<void(UserSettings&)>& change) {
    // The change runs on a copy and the result is set in one go, so listeners see a single change.
    UserSettings settings = d->m_userSettings;
    change(settings);
    d->set(d->m_userSettings, std::move(settings), &AccountStore::userSettingsChanged);
}

void AccountStore::patchCurrentUser(const std::function<void(User&)>& change) {
    // With no user, nothing changes and change is never called.
    if (!d->m_currentUser) return;
    User user = *d->m_currentUser;
    change(user);
    d->set(d->m_currentUser, std::optional<User>(std::move(user)),
           &AccountStore::currentUserChanged);
}

void AccountStore::setEnterToSend(bool on) {
    d->set(d->m_enterToSend, on, &AccountStore::enterToSendChanged);
}

QCoro::Task<std::optional<AppUpdateCheckResult>> AccountStore::checkForAppUpdate(bool silent) {
    QPointer<AccountStore> self(this);
    std::optional<AppUpdateCheckResult> result;
    QString failure;
    try {
        result = co_await APIService::checkAppVersion();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return std::nullopt;
    if (!result) {
        // A silent check fails without raising the alert.
        if (!silent) setErrorMessage(failure);
        co_return std::nullopt;
    }
    // A result with no update clears any earlier offer. The result is still returned, so callers
    // can tell "up to date" from a failure.
    d->set(d->m_updateAvailable, result->hasUpdate ? result : std::nullopt,
           &AccountStore::updateAvailableChanged);
    co_return result;
}

} // namespace kivo
