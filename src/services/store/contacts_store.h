#pragma once

// Friends and groups: their lists and a friend's remark name.

#include "services/store/app_state_options.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/group_list_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivo {

class AccountStore;
class ConversationStore;
class SessionStore;

// How a group creation ended, for the sheet that started it.
struct GroupCreation {
    // The server's refusal or the transport's error; the group was not made.
    std::optional<QString> failure;
    // Made, but the answer named no group id: nothing opened.
    bool withoutId = false;
};

class ContactsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(kivo::FriendListModel* friends READ friends CONSTANT)
    Q_PROPERTY(kivo::GroupListModel* groups READ groups CONSTANT)

public:
    ContactsStore(const AppStateOptions& options, AccountStore* account, SessionStore* sessions,
                  QObject* parent = nullptr);
    ~ContactsStore() override;

    FriendListModel* friends() const;
    GroupListModel* groups() const;

    // Reloads both lists together; within 300 s of the last reload only when
    // forced (or both are empty). A reloaded chat list holding a group chat
    // whose group the loaded group list lacks forces one reload for that
    // group, unless one runs.
    QCoro::Task<> refreshContacts(bool force);
    // Renames the friend, and their one-to-one chat when the remark is not
    // empty.
    QCoro::Task<> updateFriendRemark(qint64 uid, QString remark);

    // Users matching a keyword (sent as given), the first page; throws the
    // request's error.
    QCoro::Task<QList<Friend>> searchUsers(QString keyword);
    // Sends a friend request with the greeting exactly as typed. Success
    // shows the toast "已发送好友申请" (also when the asking sheet has
    // closed); the failure's text comes back instead, and no toast.
    QCoro::Task<std::optional<QString>> applyFriend(qint64 uid, QString greet);
    // Creates a group of `uids` (sent in this order) and opens its chat:
    // reloads contacts and chats, then opens the group's row, else
    // activates the chat by group id. An answer without a group id reloads
    // the contacts and opens nothing. Runs to its end whoever asked.
    QCoro::Task<GroupCreation> createGroup(QString name, QList<qint64> uids);

    // The uids of a selection in the order they are sent: the friends'
    // order in the store, then the others ascending.
    QList<qint64> orderedUids(const QSet<qint64>& selected) const;
    // The name of a group made without one: the display names of the first
    // three selected friends in the store's order, joined by "、", with "等"
    // after them when four or more uids are selected.
    QString defaultGroupName(const QSet<qint64>& selected) const;

    // Routed by AppState: the store that opens chats, the groups of the
    // group chats of each chat list loaded from the server, and sign-out.
    void setConversation(ConversationStore* conversation);
    void chatListReloaded(const QSet<qint64>& groupIds);
    void signOut();

private:
    // Forces a contacts reload for groups a chat list holds and the group
    // list lacks.
    QCoro::Task<> seekGroups(QSet<qint64> groupIds);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
