#include "services/store/contacts_store.h"

#include "network/api/api_chat.h"
#include "network/api/api_contacts.h"
#include "network/api/api_contacts_groups.h"
#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/failure_of.h"
#include "services/store/session_store.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace kivo {

namespace {

constexpr qint64 kContactsThrottleSeconds = 300;
// How many groups the chat list holds and the group list lacks are
// remembered; beyond that, such groups start no reload.
constexpr qsizetype kMaxSoughtGroups = 10000;

// The outcome of one of the two concurrent loads.
template <class T> struct Loaded {
    std::optional<QList<T>> rows;
    QString failure;
};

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

struct ContactsStore::Private {
    QDateTime now() const {
        return options.clock ? options.clock() : QDateTime::currentDateTimeUtc();
    }

    AppStateOptions options;
    AccountStore* account = nullptr;
    SessionStore* sessions = nullptr;
    QPointer<ConversationStore> conversation;
    FriendListModel* friends = nullptr;
    GroupListModel* groups = nullptr;
    std::optional<QDateTime> fetchedAt;
    bool refreshing = false;
    quint64 loads = 0; // reloads that replaced both lists
    // Groups of the chat list that the group list lacked when a forced
    // reload began for them; while the chat list goes on holding them and
    // the group list lacking them, they start no other.
    QSet<qint64> soughtGroups;
};

// A member learns of a new group through its chat list only: the group
// list follows at once, not when its throttle next lets it reload.
void ContactsStore::chatListReloaded(const QSet<qint64>& groupIds) {
    // A group found, or whose chat went (a left group may be joined again),
    // is sought afresh should it be missing again.
    QSet<qint64>& sought = d->soughtGroups;
    for (auto it = sought.begin(); it != sought.end();) {
        const bool stillMissing = groupIds.contains(*it) && d->groups->rowOf(*it) < 0;
        it = stillMissing ? std::next(it) : sought.erase(it);
    }
    // Until the contacts first load, the sign-in's own load is still to
    // come; while one runs, the next chat list asks again.
    if (!d->fetchedAt || d->refreshing) return;
    QSet<qint64> unsought;
    for (const qint64 group : groupIds) {
        if (d->groups->rowOf(group) >= 0 || sought.contains(group)) continue;
        if (sought.size() >= kMaxSoughtGroups) break;
        sought.insert(group);
        unsought.insert(group);
    }
    if (!unsought.isEmpty()) [[maybe_unused]]
        auto task = seekGroups(std::move(unsought));
}

QCoro::Task<> ContactsStore::seekGroups(QSet<qint64> groupIds) {
    QPointer<ContactsStore> self(this);
    const quint64 loadsBefore = d->loads;
    co_await refreshContacts(true);
    if (!self) co_return;
    // A reload that failed proved nothing: the next chat list seeks them
    // again.
    if (d->loads == loadsBefore) d->soughtGroups.subtract(groupIds);
}

ContactsStore::ContactsStore(const AppStateOptions& options, AccountStore* account,
                             SessionStore* sessions, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    d->options = options;
    d->account = account;
    d->sessions = sessions;
    d->friends = new FriendListModel(this);
    d->groups = new GroupListModel(this);
}

ContactsStore::~ContactsStore() = default;

FriendListModel* ContactsStore::friends() const {
    return d->friends;
}

GroupListModel* ContactsStore::groups() const {
    return d->groups;
}

QCoro::Task<> ContactsStore::refreshContacts(bool force) {
    if (d->refreshing) co_return;
    if (!force && (!d->friends->isEmpty() || !d->groups->isEmpty()) && d->fetchedAt &&
        d->fetchedAt->secsTo(d->now()) < kContactsThrottleSeconds)
        co_return;
    QPointer<ContactsStore> self(this);
    d->refreshing = true;

    // Both requests are on their way before either answer is awaited.
    auto friendsTask = settle(APIService::friends());
    auto groupsTask = settle(APIService::groups());

    Loaded<Friend> friends = co_await std::move(friendsTask);
    if (!self) co_return;
    if (!friends.rows) {
        co_await std::move(groupsTask);
        if (!self) co_return;
        logLine(QStringLiteral("[contacts] refresh failed: ") + friends.failure);
        d->refreshing = false;
        co_return;
    }
    d->friends->replaceAll(std::move(*friends.rows));

    Loaded<GroupItem> groups = co_await std::move(groupsTask);
    if (!self) co_return;
    if (!groups.rows) {
        logLine(QStringLiteral("[contacts] refresh failed: ") + groups.failure);
        d->refreshing = false;
        co_return;
    }
    d->groups->replaceAll(std::move(*groups.rows));
    d->fetchedAt = d->now();
    ++d->loads;
    logLine(QStringLiteral("[contacts] friends=%1 groups=%2")
                .arg(d->friends->count())
                .arg(d->groups->count()));
    d->refreshing = false;
}

QCoro::Task<> ContactsStore::updateFriendRemark(qint64 uid, QString remark) {
    QPointer<ContactsStore> self(this);
    auto call = APIService::modifyFriendRemark(uid, remark);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        d->account->setErrorMessage(*failure);
        co_return;
    }
    if (auto friendRow = d->friends->find(uid)) {
        friendRow->remarkname = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
        d->friends->update(*friendRow);
    }
    if (!remark.isEmpty()) {
        // Only the one-to-one chat: a group's id may happen to equal a uid.
        SessionListModel* rows = d->sessions->list();
        for (int i = 0; i < rows->count(); ++i) {
            const ChatSession& row = rows->at(i);
            if (row.isGroup() || row.bizid != uid) continue;
            ChatSession renamed = row;
            renamed.name = remark;
            rows->update(renamed);
            break;
        }
    }
    d->account->showToast(QStringLiteral("备注已更新"));
}

QCoro::Task<QList<Friend>> ContactsStore::searchUsers(QString keyword) {
    co_return co_await APIService::searchUsers(std::move(keyword), 1);
}

QCoro::Task<std::optional<QString>> ContactsStore::applyFriend(qint64 uid, QString greet) {
    QPointer<ContactsStore> self(this);
    auto call = APIService::friendApply(uid, std::move(greet));
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return failure;
    if (!failure) d->account->showToast(QStringLiteral("已发送好友申请"));
    co_return failure;
}

QCoro::Task<GroupCreation> ContactsStore::createGroup(QString name, QList<qint64> uids) {
    QPointer<ContactsStore> self(this);
    GroupCreation outcome;
    std::optional<qint64> groupid;
    try {
        groupid = co_await APIService::createGroup(std::move(name), std::move(uids));
    } catch (const std::exception& error) {
        outcome.failure = errorText(error);
        co_return outcome;
    }
    if (!self) co_return outcome;
    if (!groupid) {
        outcome.withoutId = true;
        // The sheet closes at once after this; the toast outlives it.
        d->account->showToast(QStringLiteral("创建成功，请在群聊列表中查看"));
        co_await refreshContacts(true);
        co_return outcome;
    }
    co_await refreshContacts(true);
    if (!self) co_return outcome;
    co_await d->sessions->refreshSessions(true);
    if (!self || !d->conversation) co_return outcome;
    if (const auto group = d->groups->find(*groupid)) {
        d->conversation->openGroupChat(*group);
        co_return outcome;
    }
    std::optional<ChatSession> activated;
    try {
        activated = co_await APIService::activateChat(std::nullopt, *groupid);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[contacts] group chat activation failed: ") + errorText(error));
    }
    if (!self || !activated) co_return outcome;
    co_await d->sessions->refreshSessions(true);
    if (!self || !d->conversation) co_return outcome;
    d->conversation->selectSession(*activated);
    co_return outcome;
}

QList<qint64> ContactsStore::orderedUids(const QSet<qint64>& selected) const {
    QList<qint64> out;
    out.reserve(selected.size());
    QSet<qint64> listed;
    for (const Friend& row : d->friends->friends()) {
        if (!selected.contains(row.uid) || listed.contains(row.uid)) continue;
        listed.insert(row.uid);
        out.append(row.uid);
    }
    QList<qint64> others;
    for (qint64 uid : selected)
        if (!listed.contains(uid)) others.append(uid);
    std::sort(others.begin(), others.end());
    out.append(others);
    return out;
}

QString ContactsStore::defaultGroupName(const QSet<qint64>& selected) const {
    QStringList names;
    for (const Friend& row : d->friends->friends()) {
        if (names.size() == 3) break;
        if (selected.contains(row.uid)) names.append(row.displayName());
    }
    QString name = names.join(QStringLiteral("、"));
    if (selected.size() >= 4) name += QStringLiteral("等");
    return name;
}

void ContactsStore::setConversation(ConversationStore* conversation) {
    d->conversation = conversation;
}

void ContactsStore::signOut() {
    d->friends->clear();
    d->groups->clear();
    d->fetchedAt.reset();
    d->soughtGroups.clear();
}

} // namespace kivo
