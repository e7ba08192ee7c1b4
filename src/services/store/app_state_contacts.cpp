// Friends, groups and the user's server-side settings.

#include "services/store/app_state.h"

#include "network/api/api_contacts.h"
#include "network/api/api_login.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/group_list_model.h"
#include "util/api_error.h"
#include "util/log.h"

namespace kivo {

namespace {

// Seconds during which a non-forced contacts refresh is skipped, but only when friends or groups
// are already loaded.
constexpr qint64 kContactsThrottleSeconds = 300;
// Settings use a longer window, and it applies whether or not anything is loaded.
constexpr qint64 kSettingsThrottleSeconds = 600;

// The outcome of one of the two concurrent loads.
template <class T> struct Loaded {
    // Absent when the load threw; failure then holds the error text.
    std::optional<QList<T>> rows;
    QString failure;
};

// Turns a throw into a value, so both concurrent loads can be awaited in turn and a failure in the
// first cannot leave the second unawaited.
template <class T> QCoro::Task<Loaded<T>> settle(QCoro::Task<QList<T>> task) {
    Loaded<T> out;
    try {
        out.rows = co_await std::move(task);
    } catch (const std::exception& error) {
        out.failure = errorText(error);
    }
    co_return out;
}

} // namespace

QCoro::Task<> AppState::refreshContacts(bool force) {
    // The re-entry flag makes a second call return while a refresh is running; it is cleared on
    // every exit below where the AppState still exists.
    if (m_contactsRefreshing) co_return;
    if (!force && (!m_friends->isEmpty() || !m_groups->isEmpty()) && m_contactsFetchedAt &&
        m_contactsFetchedAt->secsTo(now()) < kContactsThrottleSeconds)
        co_return;
    QPointer<AppState> self(this);
    m_contactsRefreshing = true;

    // Both requests are on their way before either answer is awaited.
    auto friendsTask = settle(APIService::friends());
    auto groupsTask = settle(APIService::groups());

    // Friends are awaited first, then groups.
    Loaded<Friend> friends = co_await std::move(friendsTask);
    if (!self) co_return;
    // When friends fail, groups are still awaited but their result is dropped; neither list
    // changes and the fetch time stays old.
    if (!friends.rows) {
        co_await std::move(groupsTask);
        if (!self) co_return;
        logLine(QStringLiteral("[contacts] refresh failed: ") + friends.failure);
        m_contactsRefreshing = false;
        co_return;
    }
    // Friends are replaced before the groups' result is known. If groups then fail, the new
    // friends sit beside the old groups and the fetch time is not set, so the next non-forced call
    // tries again.
    m_friends->replaceAll(std::move(*friends.rows));

    Loaded<GroupItem> groups = co_await std::move(groupsTask);
    if (!self) co_return;
    if (!groups.rows) {
        logLine(QStringLiteral("[contacts] refresh failed: ") + groups.failure);
        m_contactsRefreshing = false;
        co_return;
    }
    m_groups->replaceAll(std::move(*groups.rows));
    m_contactsFetchedAt = now();
    logLine(QStringLiteral("[contacts] friends=%1 groups=%2")
                .arg(m_friends->count())
                .arg(m_groups->count()));
    m_contactsRefreshing = false;
}

// No re-entry flag here; two overlapping calls both fetch and both apply what they get.
QCoro::Task<> AppState::refreshUserSettings(bool force) {
    if (!force && m_settingsFetchedAt &&
        m_settingsFetchedAt->secsTo(now()) < kSettingsThrottleSeconds)
        co_return;
    QPointer<AppState> self(this);
    std::optional<QJsonObject> dict;
    QString failure;
    try {
        dict = co_await APIService::currentUserDict();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!dict) {
        logLine(QStringLiteral("[settings] refresh ") + failure);
        co_return;
    }
    // Merged into the current user this way: the nick only when non-empty, the sign always (even
    // when empty), the avatar only when present and non-empty.
    const UserSettings settings = UserSettings::from(*dict);
    setUserSettings(settings);
    setEnterToSend(settings.enterToSend);
    m_settingsFetchedAt = now();
    if (m_currentUser) {
        User user = *m_currentUser;
        if (!settings.nick.isEmpty()) user.nick = settings.nick;
        user.sign = settings.sign;
        if (settings.avatar && !settings.avatar->isEmpty()) user.avatar = settings.avatar;
        setCurrentUser(std::move(user));
    }
}

} // namespace kivo
