#pragma once

#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"

#include <optional>

namespace kivo::test {

// A friend row as the contacts list holds it, with only what pickers show.
inline Friend friendRow(qint64 uid, std::optional<QString> nick,
                        std::optional<QString> remark = {}) {
    Friend f;
    f.uid = uid;
    f.nick = std::move(nick);
    f.remarkname = std::move(remark);
    return f;
}

// A group row with its id and name.
inline GroupItem groupRow(qint64 id, std::optional<QString> name) {
    GroupItem g;
    g.groupid = id;
    g.name = std::move(name);
    return g;
}

} // namespace kivo::test
