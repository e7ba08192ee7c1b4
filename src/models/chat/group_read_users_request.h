#pragma once

#include <QString>

namespace kivo {

// Which group message's read receipts the sheet shows.
struct GroupReadUsersRequest {
    qint64 groupid = 0;
    qint64 mid = 0;

    // "groupid-mid".
    QString id() const { return QString::number(groupid) + u'-' + QString::number(mid); }
    bool operator==(const GroupReadUsersRequest&) const = default;
};

size_t qHash(const GroupReadUsersRequest& value, size_t seed = 0);

} // namespace kivo
