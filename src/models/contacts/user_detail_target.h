#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The person whose profile sheet is open; identified by id.
struct UserDetailTarget {
    qint64 id = 0;
    std::optional<QString> nick;
    std::optional<QString> avatar;

    bool operator==(const UserDetailTarget& other) const { return id == other.id; }
};

} // namespace kivo
