#pragma once

#include "models/chat/group_msg_read_user.h"

#include <QList>
#include <QString>

namespace kivo {

// Who has and has not read one group message. The counts come from the
// server and need not match the list lengths.
struct GroupMsgReadUsers {
    qint64 readcount = 0;
    qint64 unreadcount = 0;
    QList<GroupMsgReadUser> reads;
    QList<GroupMsgReadUser> unreads;

    // "readcount-unreadcount-reads-unreads-<first reader's uid or 0>".
    QString id() const;
    bool operator==(const GroupMsgReadUsers&) const = default;
};

size_t qHash(const GroupMsgReadUsers& value, size_t seed = 0);

} // namespace kivo
