#pragma once

// The chat list, opening chats, and the chat- and message-level operations.

#include "models/chat/chat_session.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

QCoro::Task<QList<ChatSession>> chatList();
// Marks everything in the chat as read.
QCoro::Task<> readAck(qint64 chatlinkid);
// Opens (or creates) the chat with a user or a group; nothing when the
// answer holds no usable row.
QCoro::Task<std::optional<ChatSession>> activateChat(std::optional<qint64> touid,
                                                     std::optional<qint64> groupid);
// The "oper" codes of "/chat/oper", sent as their numbers.
enum class ChatOper {
    clearHistory = 8, // clear the chat's history on the server
    pin = 21,         // pin the chat to the top of the list
    unpin = 22,
    report = 99, // complain about the chat
};

// The "oper" codes of "/chat/msgOper", sent as their numbers.
enum class MsgOper {
    deleteMessage = 1,
    recall = 9, // withdraw the message for everyone
};

QCoro::Task<> chatOper(qint64 chatlinkid, ChatOper oper,
                       std::optional<qint64> touid = std::nullopt);
// mids carries one message id.
QCoro::Task<> msgOper(qint64 chatlinkid, qint64 mids, MsgOper oper);
QCoro::Task<> modifyFriendPush(qint64 frienduid, bool mute);
QCoro::Task<> modifyGroupPush(qint64 groupid, bool mute);

struct SessionSetting {
    bool remindOn = true;
    std::optional<QString> chatbg;
    std::optional<QString> chatbubble;
    bool operator==(const SessionSetting&) const = default;
};

QCoro::Task<SessionSetting> sessionSetting(qint64 chatlinkid);
// Sends only the given settings besides the chat link id.
QCoro::Task<> modifySessionSetting(qint64 chatlinkid, std::optional<bool> remindOn,
                                   std::optional<QString> chatbg = std::nullopt,
                                   std::optional<QString> chatbubble = std::nullopt);
QCoro::Task<> modifyFriendRemark(qint64 frienduid, QString remarkname);

} // namespace kivo::APIService
