#pragma once

// What the profile sheet shows of a user: the server's profile object read
// over what its presenter already knew. Every key goes through the tolerant
// text reader (trimmed, numbers as their decimal text, blanks as absent).

#include "models/contacts/friend.h"
#include "models/contacts/user_detail_target.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

struct UserProfile {
    UserDetailTarget target;
    QJsonObject info; // empty until the profile arrives

    // "remarkname", else "remarkName", else "nick"; else the target's nick
    // (even empty); else "用户" + uid.
    QString displayNick() const;
    // "昵称：" + nick, shown only when "remarkname" is there and differs
    // from "nick".
    std::optional<QString> nicknameLine() const;
    // The profile's avatar, else the target's, as a URL.
    std::optional<QUrl> avatarURL() const;
    // The avatar path "发消息" and the moments row pass on.
    std::optional<QString> avatarPath() const;
    QString sign() const;      // empty when none
    QString loginname() const; // the uid in decimal when none
    // The record "发消息" opens a chat with; nobody checks friendship.
    Friend chatFriend() const;

    std::optional<QString> text(const char* key) const;
};

} // namespace kivo
