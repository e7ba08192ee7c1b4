/*
 * Backs the settings pages. Most operations send one request, wait for it through failureOf, and
 * patch the account's cached settings only when the server accepted it. The store holds references
 * to the account, session, navigation and file-revealer objects and owns none of them. Its
 * coroutines keep a QPointer to the store and skip member access once the store is gone. Switches
 * share sendSwitch, which shows a failure or runs a patch. Profile, avatar and password edits hand
 * the failure text back to the caller instead.
 */
#include "services/store/settings_store.h"

#include "network/api/api_account.h"
#include "services/media/image_send_prep.h"
#include "services/store/account_store.h"
#include "services/store/failure_of.h"
#include "services/store/session_store.h"
#include "services/update/app_update_installer.h"
#include "util/api_error.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <variant>

namespace kivo {

namespace {

// The avatar file's bytes, or the reason they could not be read.
using FileRead = std::variant<QByteArray, QString>;

// Runs on a worker thread. It reads at most limit + 1 bytes, so a file that grows after the size
// check is still refused. For example, with a limit of 100, a file reported as 100 bytes passes
// the first check, and if 101 bytes then arrive the second check rejects it.
FileRead readBounded(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    if (file.size() > limit) return QStringLiteral("图片文件过大");
    QByteArray data = file.read(limit + 1);
    if (data.size() > limit) return QStringLiteral("图片文件过大");
    // The device error is checked after the size, so a failed read is reported with its own
    // message rather than returned as partial data.
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return data;
}

} // namespace

// Gives the key sendPrivacyFlag sends for each flag. A value outside the enum yields an empty
// string.
QString SettingsStore::privacyFlagName(PrivacyFlag flag) {
    switch (flag) {
    case PrivacyFlag::uidFind:
        return QStringLiteral("uidFind");
    case PrivacyFlag::phoneFind:
        return QStringLiteral("phoneFind");
    case PrivacyFlag::emailFind:
        return QStringLiteral("emailFind");
    case PrivacyFlag::loginNameFind:
        return QStringLiteral("loginNameFind");
    case PrivacyFlag::groupAdd:
        return QStringLiteral("groupAdd");
    case PrivacyFlag::qrcodeAdd:
        return QStringLiteral("qrcodeAdd");
    case PrivacyFlag::cardAdd:
        return QStringLiteral("cardAdd");
    }
    return {};
}

// Maps a flag to its field so callers can read or assign it. cardAdd and any unlisted value fall
// through to the cardAdd field, so a reference is returned in every case.
bool& SettingsStore::privacyFlag(UserSettings& s, PrivacyFlag flag) {
    switch (flag) {
    case PrivacyFlag::uidFind:
        return s.uidFind;
    case PrivacyFlag::phoneFind:
        return s.phoneFind;
    case PrivacyFlag::emailFind:
        return s.emailFind;
    case PrivacyFlag::loginNameFind:
        return s.loginNameFind;
    case PrivacyFlag::groupAdd:
        return s.groupAdd;
    case PrivacyFlag::qrcodeAdd:
        return s.qrcodeAdd;
    case PrivacyFlag::cardAdd:
        break;
    }
    return s.cardAdd;
}

bool SettingsStore::privacyFlag(const UserSettings& s, PrivacyFlag flag) {
    // The const overload reuses the mutable mapping and only reads the chosen field.
    return privacyFlag(const_cast<UserSettings&>(s), flag);
}

// References are kept, so the four objects must outlive the store.
SettingsStore::SettingsStore(AccountStore& account, SessionStore& sessions, Navigation& navigation,
                             FileRevealer& revealer, QObject* parent)
    : QObject(parent)
    , m_account(account)
    , m_sessions(sessions)
    , m_navigation(navigation)
    , m_revealer(revealer) {
}

SettingsStore::~SettingsStore() = default;

// --- Page ------------------------------------------------------------------------------

QCoro::Task<> SettingsStore::refreshUserSettings(bool force) {
    return m_account.refreshUserSettings(force);
}

QCoro::Task<> SettingsStore::logout() {
    return m_account.logout();
}

void SettingsStore::clearLocalChatHistory() {
    m_sessions.clearLocalChatHistory();
}

void SettingsStore::showMiniPrograms() {
    m_navigation.setSelectedTab(Navigation::Tab::miniprograms);
}

// --- Account pane ------------------------------------------------------------------------

QCoro::Task<> SettingsStore::sendAutoDownload(bool on) {
    QPointer<SettingsStore> self(this);
    auto call = APIService::updateChatSettings(std::nullopt, on, std::nullopt);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    // Auto-download failures are not shown. The local setting simply stays as it was.
    if (!self || failure) co_return;
    m_account.patchUserSettings([on](UserSettings& s) { s.autoDownload = on; });
}

// --- Profile -----------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> SettingsStore::saveProfile(QString nick, QString sign,
                                                               QString patSuffix) {
    QPointer<SettingsStore> self(this);
    // The values are trimmed once, so the text sent and the text patched locally are the same.
    nick = nick.trimmed();
    sign = sign.trimmed();
    patSuffix = patSuffix.trimmed();
    auto nickCall = APIService::updateNick(nick);
    // The three updates run in turn, and the first failure returns at once. Any update the server
    // already took stays applied.
    if (auto failure = co_await failureOf(std::move(nickCall))) co_return failure;
    auto signCall = APIService::updateSign(sign);
    if (auto failure = co_await failureOf(std::move(signCall))) co_return failure;
    auto suffixCall = APIService::updatePatSuffix(patSuffix);
    if (auto failure = co_await failureOf(std::move(suffixCall))) co_return failure;
    // The calls above touch no member, so the store's lifetime is checked only before the local
    // patches.
    if (!self) co_return std::nullopt;
    // The server took all three: show them now rather than after the next
    // fetch of the settings, which the refresh below may skip.
    m_account.patchUserSettings([&](UserSettings& s) {
        s.nick = nick;
        s.sign = sign;
        s.patSuffix = patSuffix;
    });
    // The current user mirrors only nick and sign; patSuffix lives in the settings alone.
    m_account.patchCurrentUser([&](User& user) {
        user.nick = nick;
        user.sign = sign;
    });
    auto refresh = m_account.refreshUserSettings(false);
    co_await std::move(refresh);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SettingsStore::uploadAvatar(QString filePath) {
    QPointer<SettingsStore> self(this);
    QFuture<FileRead> reading =
        QtConcurrent::run([filePath] { return readBounded(filePath, kMaxAvatarFileBytes); });
    const FileRead read = co_await reading;
    // A file that cannot be opened or read, or is over kMaxAvatarFileBytes, is reported as text
    // and no request is made.
    if (const auto* problem = std::get_if<QString>(&read)) co_return *problem;
    // The bytes go through the same preparation as images being sent, named after the file's base
    // name.
    auto preparing = ImageSendPrep::prepareAsync(std::get<QByteArray>(read),
                                                 QFileInfo(filePath).fileName(), false);
    const ImageSendPrep::Prepared prepared = co_await std::move(preparing);
    auto upload = APIService::updateAvatar(prepared.data, prepared.fileName);
    if (auto failure = co_await failureOf(std::move(upload))) co_return failure;
    if (!self) co_return std::nullopt;
    // The new picture's address comes only with the settings: fetch them
    // whatever their age.
    auto refresh = m_account.refreshUserSettings(true);
    co_await std::move(refresh);
    co_return std::nullopt;
}

// --- Password ----------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> SettingsStore::changePassword(QString oldPassword,
                                                                  QString newPassword) {
    QString loginname;
    // With no signed-in user or no login name, an empty name is sent.
    if (const auto& user = m_account.currentUser()) loginname = user->loginname.value_or(QString());
    auto call = APIService::updatePassword(oldPassword, newPassword, loginname);
    co_return co_await failureOf(std::move(call));
}

// --- Devices -----------------------------------------------------------------------------

QCoro::Task<SettingsStore::DeviceList> SettingsStore::loginDevices() {
    // A failure is put into the result's error instead of being thrown, so the caller always
    // receives a DeviceList.
    DeviceList result;
    try {
        auto call = APIService::listLoginDevices();
        result.devices = co_await std::move(call);
    } catch (const std::exception& error) {
        result.error = errorText(error);
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> SettingsStore::removeLoginDevice(QString sessionId) {
    QPointer<SettingsStore> self(this);
    auto call = APIService::removeLoginDevice(sessionId);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    // The failure is shown, while the store still exists, and also returned.
    if (self && failure) m_account.setErrorMessage(*failure);
    co_return failure;
}

// --- Switches ----------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> SettingsStore::sendSwitch(QCoro::Task<> request,
                                                              std::function<void()> onSuccess) {
    // Takes a request already created by the caller. onSuccess runs only after success and only
    // while the store exists, so callbacks that capture this never run on a destroyed store.
    QPointer<SettingsStore> self(this);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    // A destroyed store still returns the outcome but neither shows it nor applies it.
    if (!self) co_return failure;
    if (failure)
        m_account.setErrorMessage(*failure);
    else
        onSuccess();
    co_return failure;
}

QCoro::Task<std::optional<QString>> SettingsStore::sendKeepOrigin(bool on) {
    return sendSwitch(APIService::updateChatSettings(std::nullopt, std::nullopt, on), [this, on] {
        m_account.patchUserSettings([on](UserSettings& s) { s.keepOriginMedia = on; });
    });
}

QCoro::Task<std::optional<QString>> SettingsStore::sendRemind(bool on) {
    return sendSwitch(APIService::updateRemind(on), [this, on] {
        m_account.patchUserSettings([on](UserSettings& s) { s.remindOn = on; });
    });
}

QCoro::Task<std::optional<QString>> SettingsStore::sendEnterToSend(bool on) {
    // The composer follows at once; a refusal puts the other mode back.
    m_account.setEnterToSend(on);
    QPointer<SettingsStore> self(this);
    auto call = APIService::updateChatSettings(on, std::nullopt, std::nullopt);
    std::function<void()> keep = [this, on] {
        m_account.patchUserSettings([on](UserSettings& s) { s.enterToSend = on; });
    };
    auto sending = sendSwitch(std::move(call), std::move(keep));
    const std::optional<QString> failure = co_await std::move(sending);
    // sendSwitch has already shown the error. This line only turns the composer back to the other
    // mode.
    if (self && failure) m_account.setEnterToSend(!on);
    co_return failure;
}

QCoro::Task<std::optional<QString>> SettingsStore::sendFriendVerify(bool on) {
    return sendSwitch(APIService::updateFriendVerify(on), [this, on] {
        m_account.patchUserSettings([on](UserSettings& s) { s.friendVerifyOn = on; });
    });
}

QCoro::Task<std::optional<QString>> SettingsStore::sendSearchable(bool on) {
    return sendSwitch(APIService::updateSearchFlag(on), [this, on] {
        m_account.patchUserSettings([on](UserSettings& s) { s.searchableOn = on; });
    });
}

QCoro::Task<std::optional<QString>> SettingsStore::sendPrivacyFlag(PrivacyFlag flag, bool on) {
    // A privacy flag is sent as the text 1 or 0 under the key from privacyFlagName.
    const QString value = on ? QStringLiteral("1") : QStringLiteral("0");
    return sendSwitch(APIService::updateUserExt(privacyFlagName(flag), value), [this, flag, on] {
        m_account.patchUserSettings([flag, on](UserSettings& s) { privacyFlag(s, flag) = on; });
    });
}

QCoro::Task<std::optional<QString>> SettingsStore::sendMomentVisibleDays(int days) {
    // Success patches nothing locally; only a failure has an effect, through sendSwitch.
    return sendSwitch(
        APIService::updateUserExt(QStringLiteral("momentVisibleDays"), QString::number(days)),
        [] {});
}

// --- Update ------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>>
SettingsStore::downloadUpdate(QUrl url, std::function<void(double)> progress) {
    QPointer<SettingsStore> self(this);
    std::optional<QString> failure;
    // InstallError is caught first so its own localized description is used. Any other exception
    // is turned into text by errorText.
    try {
        auto call = AppUpdateInstaller::downloadAndOpen(url, m_revealer, std::move(progress));
        co_await std::move(call);
    } catch (const AppUpdateInstaller::InstallError& error) {
        failure = error.localizedDescription();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return failure;
    // The outcome is shown as an error or a toast, and also returned to the caller.
    if (failure)
        m_account.setErrorMessage(*failure);
    else
        m_account.showToast(QStringLiteral("已打开安装包"));
    co_return failure;
}

} // namespace kivo
