#pragma once

// The settings page's operations: what its panes and sheets send to the
// server and what they change in the account's copy of the user settings.
// It lives beside the other stores for the whole run, so a request that a
// closed pane or sheet started still completes and updates the store.
//
// Two kinds of failure report: the panes' switches put the error's text into
// the account's alert themselves (and return it, so the pane can revert);
// the sheets' operations only return the text, which the sheet shows inline.

#include "models/contacts/login_device.h"
#include "models/contacts/user_settings.h"
#include "services/store/navigation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivo {

class AccountStore;
class FileRevealer;
class SessionStore;

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The avatar file read for an upload; a larger one is refused.
    static constexpr qint64 kMaxAvatarFileBytes = 64LL * 1024 * 1024;

    // The privacy switches sent as "1"/"0" under their own names.
    enum class PrivacyFlag {
        uidFind,
        phoneFind,
        emailFind,
        loginNameFind,
        groupAdd,
        qrcodeAdd,
        cardAdd
    };
    static QString privacyFlagName(PrivacyFlag flag);
    // The settings' field of a privacy switch.
    static bool& privacyFlag(UserSettings& settings, PrivacyFlag flag);
    static bool privacyFlag(const UserSettings& settings, PrivacyFlag flag);

    struct DeviceList {
        QList<LoginDevice> devices;
        std::optional<QString> error; // set when the list could not be loaded
    };

    // revealer shows a downloaded update in the file manager; it outlives
    // the store.
    SettingsStore(AccountStore& account, SessionStore& sessions, Navigation& navigation,
                  FileRevealer& revealer, QObject* parent = nullptr);
    ~SettingsStore() override;

    AccountStore& account() const { return m_account; }
    Navigation& navigation() const { return m_navigation; }

    // --- Page -------------------------------------------------------------------
    QCoro::Task<> refreshUserSettings(bool force);
    QCoro::Task<> logout();
    void clearLocalChatHistory();
    void showMiniPrograms();

    // --- Account pane -------------------------------------------------------------
    // Sends the auto-download flag; a failure is ignored, a success is kept
    // in the settings copy.
    QCoro::Task<> sendAutoDownload(bool on);

    // --- Profile sheet --------------------------------------------------------------
    // Nick, signature and pat suffix, always all three and in that order,
    // each once the previous one went through; the values are sent trimmed.
    // After the last one the settings copy and the signed-in user carry
    // them. The failure's text, or nothing.
    QCoro::Task<std::optional<QString>> saveProfile(QString nick, QString sign, QString patSuffix);
    // Reads the picture (at most kMaxAvatarFileBytes) and shrinks it off the
    // GUI thread, uploads it, then fetches the settings again so that the
    // new picture shows at once.
    QCoro::Task<std::optional<QString>> uploadAvatar(QString filePath);

    // --- Password sheet ---------------------------------------------------------------
    // The passwords leave only in their protected form; they are never logged.
    QCoro::Task<std::optional<QString>> changePassword(QString oldPassword, QString newPassword);

    // --- Devices sheet ------------------------------------------------------------------
    QCoro::Task<DeviceList> loginDevices();
    // A failure goes to the alert as well as to the caller.
    QCoro::Task<std::optional<QString>> removeLoginDevice(QString sessionId);

    // --- Switches of the general, notifications, shortcuts and privacy panes --------
    // Each sends one change; on success it is written into the settings copy,
    // on failure the text goes to the alert and is returned.
    QCoro::Task<std::optional<QString>> sendKeepOrigin(bool on);
    QCoro::Task<std::optional<QString>> sendRemind(bool on);
    // The composer's send-key mode changes at once and goes back when the
    // server refuses.
    QCoro::Task<std::optional<QString>> sendEnterToSend(bool on);
    QCoro::Task<std::optional<QString>> sendFriendVerify(bool on);
    QCoro::Task<std::optional<QString>> sendSearchable(bool on);
    QCoro::Task<std::optional<QString>> sendPrivacyFlag(PrivacyFlag flag, bool on);
    // 0 (all), 3, 180 or 365 days.
    QCoro::Task<std::optional<QString>> sendMomentVisibleDays(int days);

    // --- Update ---------------------------------------------------------------------------
    // Downloads the package and shows it; progress in 0…1. Success shows
    // the toast "已打开安装包", a failure goes to the alert (and is returned).
    QCoro::Task<std::optional<QString>> downloadUpdate(QUrl url,
                                                       std::function<void(double)> progress);

private:
    QCoro::Task<std::optional<QString>> sendSwitch(QCoro::Task<> request,
                                                   std::function<void()> onSuccess);

    AccountStore& m_account;
    SessionStore& m_sessions;
    Navigation& m_navigation;
    FileRevealer& m_revealer;
};

} // namespace kivo
