#pragma once

// The values of one "/pcPay/create" request: a red packet or a transfer
// that the phone is to confirm. Amounts are in fen.

#include <QString>

#include <optional>

namespace kivo {

struct PayCreateRequest {
    enum class PayType { redPacket = 1, transfer = 2 };
    enum class PacketType { normal = 1, lucky = 2 };

    PayType payType = PayType::redPacket;
    qint64 chatlinkid = 0;
    qint64 amountFen = 0;
    qint64 singleAmountFen = 0;
    qint64 packetCount = 1;
    PacketType packetType = PacketType::normal;
    // Sent exactly as typed.
    QString remark;
    QString displayTitle;
    QString displayTarget;
    // The payee of a transfer; red packets send none.
    std::optional<qint64> toUid;

    // The open chat a payment goes to, as read once at submit.
    struct Chat {
        qint64 chatlinkid = 0;
        bool group = false;
        QString displayName;
    };

    // A red packet: a private chat sends one normal share of the whole
    // amount; a group sends `count` shares, lucky (the total) or normal
    // (equal whole-fen shares of at least 1 fen, so the total sent is
    // share x count).
    static PayCreateRequest redPacket(const Chat& chat, qint64 fen, qint64 count, bool lucky,
                                      const QString& remark);
    // A transfer of `fen` to the peer of a one-to-one chat.
    static PayCreateRequest transfer(const Chat& chat, qint64 peerUid, qint64 fen,
                                     const QString& remark);

    bool operator==(const PayCreateRequest&) const = default;
};

} // namespace kivo
