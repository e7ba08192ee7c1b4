#pragma once

// The signed-in account: launch-time session check (bootstrap), password and
// QR-code login, logout, the current user and their server-side settings,
// the app lock, and what the app tells the user (the error alert, toasts,
// the update check).

#include "config/app_update.h"
#include "models/contacts/user.h"
#include "models/contacts/user_settings.h"
#include "models/login/login_qr_code.h"
#include "models/login/qr_check_result.h"
#include "services/store/app_state_options.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivo {

struct UserSysNotice;

class AccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBootstrapping READ isBootstrapping NOTIFY isBootstrappingChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(bool loginBusy READ loginBusy NOTIFY loginBusyChanged)
    // Empty: no alert. Views clear it when the alert is dismissed.
    Q_PROPERTY(
        QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    // Empty: no toast.
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastMessageChanged)
    Q_PROPERTY(bool enterToSend READ enterToSend NOTIFY enterToSendChanged)
    Q_PROPERTY(bool isAppLocked READ isAppLocked NOTIFY isAppLockedChanged)
    Q_PROPERTY(
        bool unlockRequestPending READ unlockRequestPending NOTIFY unlockRequestPendingChanged)
    Q_PROPERTY(bool unlockRequestBusy READ unlockRequestBusy NOTIFY unlockRequestBusyChanged)

public:
    // What signing in and out means for the rest of the store. AppState,
    // which owns the IM connection and the lists, provides them.
    struct SessionSteps {
        // After the user was adopted: connect and load what the user sees.
        std::function<QCoro::Task<>()> afterSignIn;
        // The first step of signing out: close the IM connection for good.
        std::function<void()> disconnect;
        // Once the user is gone: drop the lists of `owner`'s session.
        std::function<void(std::optional<qint64> owner)> dropSession;
        // The last step: the connection is reported closed.
        std::function<void()> signedOut;
    };

    explicit AccountStore(const AppStateOptions& options, QObject* parent = nullptr);
    ~AccountStore() override;

    void setSessionSteps(SessionSteps steps);

    // --- State ----------------------------------------------------------------
    bool isBootstrapping() const;
    bool isLoggedIn() const;
    const std::optional<User>& currentUser() const;
    // The signed-in user's id and display name, as records and feeds take
    // them; nothing when no one is signed in.
    std::optional<qint64> currentUid() const;
    std::optional<QString> currentNick() const;
    bool loginBusy() const;
    const UserSettings& userSettings() const;
    bool enterToSend() const;
    const std::optional<AppUpdateCheckResult>& updateAvailable() const;

    QString errorMessage() const;
    const std::optional<QString>& errorMessageValue() const;
    void setErrorMessage(const QString& text);
    void clearErrorMessage();
    QString toastMessage() const;
    // Shows a toast on the next turn of the event loop; it stays its full
    // time after it was last shown.
    void showToast(const QString& text);

    bool isAppLocked() const;
    bool unlockRequestPending() const;
    bool unlockRequestBusy() const;

    // --- Bootstrap, login and logout -----------------------------------------
    QCoro::Task<> bootstrap();
    QCoro::Task<> login(QString username, QString password);
    // The QR half of the login screen: a new code, its state, and the login
    // once the phone confirmed it.
    void clearSessionCookies();
    QCoro::Task<LoginQRCode> fetchLoginQRCode();
    QCoro::Task<QRCheckResult> checkLoginQRCode(QString uuid);
    QCoro::Task<> completeQRLogin();
    QCoro::Task<> logout();
    // Signs out locally; clearRemote also forgets the saved session.
    void handleLogout(bool clearRemote);

    // --- Settings, lock and update -----------------------------------------------
    QCoro::Task<> refreshUserSettings(bool force);
    // Writes what the server accepted into the copy of the user's settings,
    // so that views rebuilt before the next fetch show it.
    void patchUserSettings(const std::function<void(UserSettings&)>& change);
    // The same for the signed-in user; nothing when no one is signed in.
    void patchCurrentUser(const std::function<void(User&)>& change);
    // The composer's send-key mode (Enter or Ctrl+Enter sends).
    void setEnterToSend(bool on);
    void lockApp();
    void requestUnlockFromPhone();
    QCoro::Task<> syncAppLockStatus();
    void applyLockState(bool locked, bool unlockRequested);
    QCoro::Task<std::optional<AppUpdateCheckResult>> checkForAppUpdate(bool silent);

    // --- Routed by AppState ------------------------------------------------------
    // An app-lock notice (35-37); false for any other user notice.
    bool applyAppLockNotice(const UserSysNotice& notice);

Q_SIGNALS:
    void isBootstrappingChanged();
    void isLoggedInChanged();
    void currentUserChanged();
    void loginBusyChanged();
    void errorMessageChanged();
    void toastMessageChanged();
    void updateAvailableChanged();
    void userSettingsChanged();
    void enterToSendChanged();
    void isAppLockedChanged();
    void unlockRequestPendingChanged();
    void unlockRequestBusyChanged();
    // Bootstrap has ended (logged in or out).
    void bootstrapFinished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
