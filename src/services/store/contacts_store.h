#pragma once

// Friends and groups: their lists and a friend's remark name.

#include "services/store/app_state_options.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/group_list_model.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kivo {

class AccountStore;
class SessionStore;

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
    // forced (or both are empty).
    QCoro::Task<> refreshContacts(bool force);
    // Renames the friend, and their one-to-one chat when the remark is not
    // empty.
    QCoro::Task<> updateFriendRemark(qint64 uid, QString remark);

    // Routed by AppState at sign-out.
    void signOut();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
