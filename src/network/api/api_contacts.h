#pragma once

// Friends and groups, the members a message can mention, and who read a
// group message.

#include "models/chat/at_group_user.h"
#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"
#include "models/chat/group_msg_read_users.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kivo::APIService {

// The first page (500 rows) of each list; there is no paging.
QCoro::Task<QList<Friend>> friends();
QCoro::Task<QList<GroupItem>> groups();

QCoro::Task<QList<AtGroupUser>> atGroupUserList(qint64 groupid, QString searchkey);

// Tried as a POST and a GET, each with the suffix and then bare, until one
// gives an answer object; a refusal in that answer ends the search.
QCoro::Task<GroupMsgReadUsers> groupMsgReadUsers(qint64 groupid, qint64 mid);

} // namespace kivo::APIService
