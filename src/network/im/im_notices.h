#pragma once

// The notices of the IM connection that the store acts on, each read from
// its frame body by `from`. A notice reads whatever its body holds: a member
// that is missing or unreadable is simply absent. Messages (603, 607) and
// pages of history (605, 621) have their own records in models/chat.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// 700 (one-to-one) or 750 (group): an operation on a message or a chat.
struct OperNotice {
    // The operations that change the open conversation.
    enum class Oper : qint64 {
        recalled = 9,
        burnDestroyed = 18,
    };

    std::optional<qint64> oper;
    // The message operated on: "operbizdata", else "bizdata"; read only when
    // the notice names an operation.
    std::optional<qint64> mid;
    std::optional<qint64> chatlinkid;
    // Who did it, when given as text.
    std::optional<QString> opernick;

    bool is(Oper kind) const { return oper == qint64(kind); }

    static OperNotice from(const QJsonObject& body);
};

// 738: a notice to the user. The app lock's codes are among them.
struct UserSysNotice {
    enum class Code : qint64 {
        appLocked = 35,
        appUnlocked = 36,
        unlockRequested = 37, // answered on the phone, not here
    };

    std::optional<qint64> code;
    // "bizdata" as a log line shows it: lower-cased, at most 200 characters.
    QString bizText;

    bool is(Code kind) const { return code == qint64(kind); }

    static UserSysNotice from(const QJsonObject& body);
};

} // namespace kivo
