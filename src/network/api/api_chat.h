#pragma once

// The chat list, opening chats, and the chat- and message-level operations.

#include "models/chat/chat_session.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

QCoro::Task<QList<ChatSession>> chatList();
// Opens (or creates) the chat with a user or a group; nothing when the
// answer holds no usable row.
QCoro::Task<std::optional<ChatSession>> activateChat(std::optional<qint64> touid,
                                                     std::optional<qint64> groupid);
// oper: 8 clear history, 21 pin, 22 unpin, 99 report.
QCoro::Task<> chatOper(qint64 chatlinkid, int oper, std::optional<qint64> touid = std::nullopt);
// oper: 1 delete, 9 recall. mids carries one message id.
QCoro::Task<> msgOper(qint64 chatlinkid, qint64 mids, int oper);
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
