#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The person whose profile sheet is open: the uid, and the name and avatar
// path the presenter already knows. Presented as an item, identified by id;
// two targets are equal when all three fields are.
struct UserDetailTarget {
    qint64 id = 0;
    std::optional<QString> nick;
    std::optional<QString> avatar;

    bool operator==(const UserDetailTarget&) const = default;
};

// Feeds the id, then each optional text as a presence flag and the text.
size_t qHash(const UserDetailTarget& value, size_t seed = 0);

} // namespace kivo
