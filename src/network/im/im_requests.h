#pragma once

// The frames this client sends over the IM connection, one struct each: the
// command it travels under and the body it writes. Ids travel as decimal
// texts.
//
//   sendRequest(im, HistoryRequest{chatId, group, startMid});

#include "crypto/p2p_sm_crypto.h"
#include "network/im_command.h"
#include "network/im_socket_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivo {

// 710: the user entered or left a chat.
struct SessionOperRequest {
    enum class Oper { enter = 1, leave = 2 };

    qint64 chatlinkid = 0;
    Oper oper = Oper::enter;

    IMCommand command() const { return IMCommand::sessionOperReq; }
    QJsonObject body() const;
};

// 708: the chat's information, asked for when it is opened.
struct ChatItemInfoRequest {
    qint64 chatlinkid = 0;

    IMCommand command() const { return IMCommand::chatItemInfoReq; }
    QJsonObject body() const;
};

// 604 (one-to-one) or 620 (group): one page of history, the newest first,
// older than `startmid` when given.
struct HistoryRequest {
    qint64 chatlinkid = 0;
    bool group = false;
    std::optional<qint64> startmid;

    IMCommand command() const;
    QJsonObject body() const;
};

// 602 (one-to-one) or 606 (group): a typed text.
struct ChatTextRequest {
    qint64 chatlinkid = 0;
    bool group = false;
    // Sent as it is, unless a cipher is given.
    QString text;
    // One-to-one chats: the text encrypted, sent in its place.
    std::optional<P2pSmCrypto::SendCipher> cipher;
    // The quoted message: its wire payload and its id.
    std::optional<QString> quote;
    std::optional<qint64> quotedMid;
    // Burn after reading. A burning reply keeps the quoted id but not the
    // quote itself.
    bool burn = false;
    // Group chats: the members mentioned.
    QList<qint64> atUids;

    IMCommand command() const;
    QJsonObject body() const;
};

template <class Request> void sendRequest(IMSocketClient& im, const Request& request) {
    im.send(request.command(), request.body());
}

} // namespace kivo
