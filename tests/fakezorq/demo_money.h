#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace fakezorq {

class FakeZorq;
struct RecordedRequest;

// Money in the demo world. A red packet or transfer is created as a pending
// order that stays pending until a test settles it (or, in the demo run, a
// stand-in phone confirms it after a few status polls); once paid, its
// message (ct 12 or 16) arrives in the chat. Red packets are kept with
// their shares and per-viewer claims, so they can be opened, grabbed and
// listed.
class DemoMoney {
public:
    using ViewerOf = std::function<std::optional<qint64>(const RecordedRequest&)>;
    // Where a payer's chat is: none when the payer has no such chat.
    struct ChatOf {
        bool group = false;
        // The peer of a one-to-one chat.
        qint64 peer = 0;
    };
    using ChatLookup = std::function<std::optional<ChatOf>(qint64 uid, qint64 chatlinkid)>;
    // Sends a message of the payer into the chat, as the IM server would.
    using Deliver =
        std::function<void(qint64 uid, qint64 chatlinkid, int ct, const QJsonObject& content)>;

    static constexpr qint64 kFirstPendingId = 88001;

    struct Payment {
        qint64 id = 0;
        qint64 payer = 0;
        // The create form as it arrived.
        QMap<QString, QString> fields;
        // 0 pending, 1 paid, 2 cancelled or refused, 3 expired, 4 failed.
        qint64 status = 0;
        std::optional<QString> failMsg;
        int polls = 0;
        bool cancelRequested = false;
    };

    struct Claim {
        qint64 uid = 0;
        QString nick;
        qint64 fen = 0;
        QString time;
    };
    struct Packet {
        QString serial;
        qint64 sender = 0;
        QString senderNick;
        qint64 mode = 1; // 2 lucky
        qint64 chatmode = 1;
        qint64 totalFen = 0;
        qint64 count = 1;
        QString remark;
        bool expired = false;
        QString createTime;
        QList<qint64> shares; // not yet claimed, in the order they go
        QList<Claim> claims;
    };

    void install(FakeZorq& http, ViewerOf viewerOf, ChatLookup chatOf, Deliver deliver);

    // The stand-in phone: confirms a pending order once it was asked about
    // this many times (0: never; tests settle orders themselves).
    void setPhoneConfirmsAfter(int polls) { m_confirmAfter = polls; }
    // Decides a pending order as the phone would. Paying sends its message.
    void settle(qint64 pendingId, qint64 status, std::optional<QString> failMsg = std::nullopt);

    std::optional<Payment> payment(qint64 pendingId) const;
    qint64 lastPendingId() const { return m_nextPendingId - 1; }

    // Red packets: a packet by serial number, and adding one (the seeded
    // ones of the demo chats, or a test's).
    std::optional<Packet> packet(const QString& serial) const;
    void addPacket(Packet packet);
    // The message content of a packet (what ct 12 carries).
    static QJsonObject packetContent(const Packet& packet);
    // Splits a lucky packet's total into `count` shares of at least 1 fen,
    // the same way every time for the same serial number.
    static QList<qint64> luckyShares(const QString& serial, qint64 totalFen, qint64 count);

private:
    void pay(Payment& payment);
    QJsonObject statusOf(const Packet& packet, qint64 viewer) const;
    QJsonObject infoOf(const Packet& packet) const;

    ChatLookup m_chatOf;
    Deliver m_deliver;
    int m_confirmAfter = 0;
    qint64 m_nextPendingId = kFirstPendingId;
    qint64 m_nextSerial = 1;
    QHash<qint64, Payment> m_payments;
    QHash<QString, Packet> m_packets;
};

} // namespace fakezorq
