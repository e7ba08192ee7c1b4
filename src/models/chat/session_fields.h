/*
 * Names every JSON key a chat-list row may carry. Each Key's underlying value is the index of its
 * spelling in kNames, which is how SessionFields, built on RecordFields, maps an enum member to
 * its key text. Spellings that differ only in case, such as toUId and touid, are separate keys.
 */
#pragma once

#include "json/record_fields.h"

#include <array>
#include <string_view>

namespace kivo {

// Every member of a chat-list row that the session record reads.
struct SessionKeys {
    enum class Key : quint8 {
        id,
        chatlinkid,
        sessionId,
        name,
        avatar,
        chatmode,
        bizid,
        toUId,
        touid,
        bizrole,
        notreadcount,
        notReadCount,
        topflag,
        msgfreeflag,
        freeflag,
        msgFreeFlag,
        linkflag,
        msgresume,
        encryptflag,
        sendtime,
        msgTime,
        t,
        lastmsgid,
        lastmsguid,
        ct,
        msgtype,
        toreadflag,
        atreadflag,
        sysflag,
        fromnick,
    };
    // Must list the spellings in exactly the enum's order. The static_assert below checks only
    // that the counts match, not that the order does.
    static constexpr std::array<std::string_view, 30> kNames = {
        "id",          "chatlinkid",  "sessionId",  "name",        "avatar",       "chatmode",
        "bizid",       "toUId",       "touid",      "bizrole",     "notreadcount", "notReadCount",
        "topflag",     "msgfreeflag", "freeflag",   "msgFreeFlag", "linkflag",     "msgresume",
        "encryptflag", "sendtime",    "msgTime",    "t",           "lastmsgid",    "lastmsguid",
        "ct",          "msgtype",     "toreadflag", "atreadflag",  "sysflag",      "fromnick",
    };
    static_assert(size_t(Key::fromnick) + 1 == kNames.size());
};

using SessionFields = RecordFields<SessionKeys>;

} // namespace kivo
