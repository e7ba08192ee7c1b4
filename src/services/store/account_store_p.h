/*
 * Holds AccountStore's state in one place for its source files; every field change goes through
 * set, which hands the store, the field, the new value and its change signal to assignProperty.
 */
#pragma once

// AccountStore's state, shared by its source files.

#include "services/store/account_store.h"
#include "services/store/store_property.h"

#include <QDateTime>
#include <QTimer>

namespace kivo {

struct AccountStore::Private {
    Private(AccountStore* owner, const AppStateOptions& storeOptions);

    QDateTime now() const;
    template <class T, class U> bool set(T& field, U&& value, void (AccountStore::*changed)()) {
        return assignProperty(q, field, std::forward<U>(value), changed);
    }

    // Login (account_store_login.cpp).
    QCoro::Task<> adoptUser(User user);
    void signedOutEnd();

    void applyToast(const QString& text);

    AccountStore* q;
    AppStateOptions options;
    SessionSteps steps;

    // Starts true, so views show the bootstrapping state even before bootstrap has run.
    bool m_isBootstrapping = true;
    // Set on the first bootstrap call so that later calls return at once.
    bool m_bootstrapStarted = false;
    bool m_isLoggedIn = false;
    std::optional<User> m_currentUser;
    bool m_loginBusy = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_toastMessage;
    QTimer m_toastTimer; // clears the toast; stopping it cancels the clearing
    std::optional<AppUpdateCheckResult> m_updateAvailable;

    UserSettings m_userSettings;
    bool m_enterToSend = true;
    std::optional<QDateTime> m_settingsFetchedAt;

    bool m_isAppLocked = false;
    bool m_unlockRequestPending = false;
    bool m_unlockRequestBusy = false;
};

} // namespace kivo
