/*
 * Lists the message members the record reads as an enum, with their JSON names in a table. A key's
 * integer value is its index in kNames, so the enum and the table must keep the same order. The
 * name list in message_fields.cpp must also keep that order.
 */
#pragma once

#include "json/record_fields.h"

#include <array>
#include <string_view>

namespace kivo {

// Every member of a message object that the message record reads.
struct MessageKeys {
    // quint8 is wide enough for 43 keys.
    enum class Key : quint8 {
        mid,
        chatlinkid,
        ct,
        uid,
        fromUId,
        f,
        touid,
        g,
        readflag,
        sendbysys,
        actflag,
        encryptflag,
        encryptver,
        frommsgid,
        readcount,
        nick,
        fromnick,
        avatar,
        fromavatar,
        t,
        msgTime,
        at,
        actname,
        actavatar,
        sysmsgkey,
        opernick,
        tonicks,
        operbizdata,
        c,
        // Contents some server paths put beside the message.
        red,
        transAmountVo,
        transAmount,
        innerMsgHistory,
        faceEmotion,
        ic,
        fc,
        vc,
        ac,
        cardc,
        call,
        bc,
        lc,
        location,
    };
    // Entry n is the JSON name of the key whose value is n.
    static constexpr std::array<std::string_view, 43> kNames = {
        "mid",
        "chatlinkid",
        "ct",
        "uid",
        "fromUId",
        "f",
        "touid",
        "g",
        "readflag",
        "sendbysys",
        "actflag",
        "encryptflag",
        "encryptver",
        "frommsgid",
        "readcount",
        "nick",
        "fromnick",
        "avatar",
        "fromavatar",
        "t",
        "msgTime",
        "at",
        "actname",
        "actavatar",
        "sysmsgkey",
        "opernick",
        "tonicks",
        "operbizdata",
        "c",
        "red",
        "transAmountVo",
        "transAmount",
        "innerMsgHistory",
        "faceEmotion",
        "ic",
        "fc",
        "vc",
        "ac",
        "cardc",
        "call",
        "bc",
        "lc",
        "location",
    };
    // Checks only that the counts agree, not that each name sits at its key's position.
    static_assert(size_t(Key::location) + 1 == kNames.size());
};

using MessageKey = MessageKeys::Key;
using MessageFields = RecordFields<MessageKeys>;

} // namespace kivo
