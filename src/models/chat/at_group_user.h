#pragma once

#include <QString>

#include <optional>

namespace kivo {

// A group member offered by the @-mention picker. Identified by `uid`.
struct AtGroupUser {
    qint64 uid = 0;
    // The remark, nick or source nick, else "用户" + uid.
    QString nick;
    std::optional<QString> avatar;

    qint64 id() const { return uid; }
    bool operator==(const AtGroupUser&) const = default;
};

size_t qHash(const AtGroupUser& value, size_t seed = 0);

} // namespace kivo
