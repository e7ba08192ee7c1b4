#pragma once

#include <QString>

#include <optional>

namespace kivo {

// A member in a group message's read receipts. Identified by `uid`.
struct GroupMsgReadUser {
    qint64 uid = 0;
    // Never empty: "用户" + uid when the server gives no name.
    QString nick;
    std::optional<QString> avatar;

    qint64 id() const { return uid; }
    bool operator==(const GroupMsgReadUser&) const = default;
};

size_t qHash(const GroupMsgReadUser& value, size_t seed = 0);

} // namespace kivo
