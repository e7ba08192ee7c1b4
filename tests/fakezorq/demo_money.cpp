/*
 * Simulates payment orders and red packets for the demo chats. The create route makes an order
 * with status 0; the status route polls it and, when m_confirmAfter is positive, settles it as
 * paid after that many polls, while cancel moves an unpaid order to 2. Settling with status 1 runs
 * pay, which finds the chat through m_chatOf and passes content to m_deliver: an order with
 * payType 2 becomes one payment message, and any other becomes a Packet stored in m_packets under
 * its serial. The grab, redStatus and redInfo routes then read and change those packets. install
 * stores both callbacks that create and pay rely on.
 */
#include "fakezorq/demo_money.h"

#include "fakezorq/fake_zorq.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>

namespace fakezorq {

namespace {

// Each route answers on both forms, e.g. "/pcPay/create" gives "/myzorq/pcPay/create.zorq_x" and
// "/myzorq/pcPay/create".
QStringList routes(const char* path) {
    const QString base = QStringLiteral("/myzorq") + QLatin1StringView(path);
    return {base + QStringLiteral(".zorq_x"), base};
}

Reply moneySignedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

// Names claimers and packet senders; any other uid becomes "用户" followed by its number.
QString nickOf(qint64 uid) {
    if (uid == 10001) return QStringLiteral("演示用户");
    if (uid == 10002) return QStringLiteral("李雷");
    return QStringLiteral("用户") + QString::number(uid);
}

QString moneyNowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Gives nullopt for a missing or non-numeric value, so create can tell an absent field from a
// zero.
std::optional<qint64> moneyField(const RecordedRequest& request, const char* name) {
    bool ok = false;
    const qint64 value = request.param(QString::fromLatin1(name)).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

void DemoMoney::install(FakeZorq& http, ViewerOf viewerOf, ChatLookup chatOf, Deliver deliver) {
    m_chatOf = std::move(chatOf);
    m_deliver = std::move(deliver);

    // The order is created whatever it pays for, as long as its fields make
    // sense; a refusal carries no pendingId.
    auto create = [this, viewerOf](const RecordedRequest& request) {
        const auto payer = viewerOf(request);
        if (!payer) return moneySignedOut();
        const auto chat = moneyField(request, "chatlinkid");
        const auto amount = moneyField(request, "amount");
        const auto count = moneyField(request, "packetCount");
        const auto single = moneyField(request, "singleAmount");
        const auto payType = moneyField(request, "payType");
        // All five fields must parse, and amount and packetCount must be at least 1; singleAmount
        // and payType only have to be numbers here.
        if (!chat || !amount || !count || !single || !payType || *amount < 1 || *count < 1)
            return Reply::failure(QStringLiteral("参数错误"));
        const std::optional<ChatOf> where = m_chatOf(*payer, *chat);
        if (!where) return Reply::failure(QStringLiteral("会话不存在"));
        // A payType 2 order must name the peer of a one-to-one chat as toUid; a group chat is
        // refused.
        if (*payType == 2) {
            const auto toUid = moneyField(request, "toUid");
            if (where->group || !toUid || *toUid != where->peer)
                return Reply::failure(QStringLiteral("收款人不正确"));
        }
        // With packetType 2, every share needs at least one fen, so an amount of 5 over 6 packets
        // is refused while 6 over 6 passes. An absent packetType never equals 2.
        if (moneyField(request, "packetType") == 2 && *amount < *count)
            return Reply::failure(QStringLiteral("单个红包金额不能少于0.01元"));
        Payment payment;
        // pendingIds come from the m_nextPendingId counter and are never reused.
        payment.id = m_nextPendingId++;
        payment.payer = *payer;
        // All form fields are stored as strings; pay reads them back at settle time rather than
        // the values parsed above.
        for (const auto& [name, value] : request.formItems())
            payment.fields.insert(name, value);
        m_payments.insert(payment.id, payment);
        return Reply::success(QJsonObject{{"pendingId", payment.id}});
    };
    auto status = [this, viewerOf](const RecordedRequest& request) {
        if (!viewerOf(request)) return moneySignedOut();
        const auto id = moneyField(request, "pendingId");
        // A missing or non-numeric pendingId is treated as an unknown order.
        auto found = id ? m_payments.find(*id) : m_payments.end();
        if (found == m_payments.end()) return Reply::failure(QStringLiteral("订单不存在"));
        // Every poll is counted, including polls after the order is settled.
        ++found->polls;
        // With m_confirmAfter 3, polls 1 and 2 report status 0 and the third settles and pays the
        // order. At 0 or below, orders wait for an outside settle or a cancel.
        if (found->status == 0 && m_confirmAfter > 0 && found->polls >= m_confirmAfter)
            settle(found->id, 1);
        // Read after settle, so the confirming poll already reports status 1 and any failMsg.
        const Payment& now = m_payments[found.key()];
        QJsonObject data{{"status", now.status}};
        if (now.failMsg) data.insert(QStringLiteral("failMsg"), *now.failMsg);
        return Reply::success(data);
    };
    auto cancel = [this, viewerOf](const RecordedRequest& request) {
        if (!viewerOf(request)) return moneySignedOut();
        const auto id = moneyField(request, "pendingId");
        auto found = id ? m_payments.find(*id) : m_payments.end();
        if (found == m_payments.end()) return Reply::failure(QStringLiteral("订单不存在"));
        // The cancel request is recorded even on a settled order, but only an unpaid order changes
        // to 2. Because settle ignores anything not at 0, a cancelled order is never paid.
        found->cancelRequested = true;
        if (found->status == 0) found->status = 2;
        return Reply::success();
    };
    auto redStatus = [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return moneySignedOut();
        // Packets are found by serialnumber, e.g. "RP5" for pendingId 5.
        const auto found = m_packets.constFind(request.param(QStringLiteral("serialnumber")));
        if (found == m_packets.cend()) return Reply::failure(QStringLiteral("红包不存在"));
        return Reply::success(statusOf(*found, *viewer));
    };
    auto redInfo = [this, viewerOf](const RecordedRequest& request) {
        if (!viewerOf(request)) return moneySignedOut();
        const auto found = m_packets.constFind(request.param(QStringLiteral("serialnumber")));
        if (found == m_packets.cend()) return Reply::failure(QStringLiteral("红包不存在"));
        return Reply::success(infoOf(*found));
    };
    auto grab = [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return moneySignedOut();
        auto found = m_packets.find(request.param(QStringLiteral("serialnumber")));
        if (found == m_packets.end()) return Reply::failure(QStringLiteral("红包不存在"));
        Packet& packet = *found;
        // The checks run in order: expired, already claimed by this viewer, the sender's own
        // packet outside a group (chatmode 2 lets the sender grab too), then nothing left.
        if (packet.expired) return Reply::failure(QStringLiteral("红包已过期"));
        for (const Claim& claim : std::as_const(packet.claims))
            if (claim.uid == *viewer) return Reply::failure(QStringLiteral("你已经领取过该红包"));
        if (packet.chatmode != 2 && packet.sender == *viewer)
            return Reply::failure(QStringLiteral("不能领取自己发的红包"));
        if (packet.shares.isEmpty()) return Reply::failure(QStringLiteral("手慢了，红包已被抢完"));
        // Shares are handed out from the front, so claimers get them in the order luckyShares made
        // them.
        const qint64 fen = packet.shares.takeFirst();
        packet.claims.append(Claim{*viewer, nickOf(*viewer), fen, moneyNowText()});
        return Reply::success(QJsonObject{{"amount", fen}});
    };
    for (const QString& path : routes("/pcPay/create"))
        http.setHandler(path, create);
    for (const QString& path : routes("/pcPay/status"))
        http.setHandler(path, status);
    for (const QString& path : routes("/pcPay/cancel"))
        http.setHandler(path, cancel);
    for (const QString& path : routes("/redPacket/redStatus"))
        http.setHandler(path, redStatus);
    for (const QString& path : routes("/redPacket/redInfo"))
        http.setHandler(path, redInfo);
    for (const QString& path : routes("/redPacket/grabRedpacket"))
        http.setHandler(path, grab);
}

// Only an existing order at status 0 changes, so a second settle, or one after a cancel, does
// nothing. Status 1 also pays; any other status only records the status and failMsg.
void DemoMoney::settle(qint64 pendingId, qint64 status, std::optional<QString> failMsg) {
    auto found = m_payments.find(pendingId);
    if (found == m_payments.end() || found->status != 0) return;
    found->status = status;
    found->failMsg = std::move(failMsg);
    if (status == 1) pay(*found);
}

void DemoMoney::pay(Payment& payment) {
    const QMap<QString, QString>& f = payment.fields;
    const qint64 chat = f.value(QStringLiteral("chatlinkid")).toLongLong();
    // Without a chat or a deliver callback, the order stays settled but nothing is delivered or
    // stored.
    const std::optional<ChatOf> where = m_chatOf ? m_chatOf(payment.payer, chat) : std::nullopt;
    if (!where || !m_deliver) return;
    const qint64 amount = f.value(QStringLiteral("amount")).toLongLong();
    // payType is compared as the raw string "2".
    if (f.value(QStringLiteral("payType")) == u"2") {
        const QJsonObject content{{"id", payment.id},
                                  {"serial", QStringLiteral("T%1").arg(payment.id)},
                                  {"remark", f.value(QStringLiteral("remark"))},
                                  {"amount", amount},
                                  {"status", 1},
                                  {"type", 1}};
        m_deliver(payment.payer, chat, 16, content);
        return;
    }
    Packet packet;
    // The serial ties the packet to its order, e.g. pendingId 5 gives "RP5".
    packet.serial = QStringLiteral("RP%1").arg(payment.id);
    packet.sender = payment.payer;
    packet.senderNick = nickOf(payment.payer);
    packet.mode = f.value(QStringLiteral("packetType")) == u"2" ? 2 : 1;
    // Group packets get chatmode 2, which grab treats as open to the sender as well.
    packet.chatmode = where->group ? 2 : 1;
    packet.totalFen = amount;
    // At least one share, even when the field is 0 or missing.
    packet.count = std::max<qint64>(1, f.value(QStringLiteral("packetCount")).toLongLong());
    packet.remark = f.value(QStringLiteral("remark"));
    packet.createTime = moneyNowText();
    if (packet.mode == 2) {
        // packetType 2 splits the total at random; otherwise every share is singleAmount, up to
        // 10000 shares.
        packet.shares = luckyShares(packet.serial, amount, packet.count);
    } else {
        const qint64 single = f.value(QStringLiteral("singleAmount")).toLongLong();
        for (qint64 i = 0; i < packet.count && i < 10000; ++i)
            packet.shares.append(single);
    }
    // The content is built before the packet is moved into m_packets.
    const QJsonObject content = packetContent(packet);
    addPacket(std::move(packet));
    m_deliver(payment.payer, chat, 12, content);
}

std::optional<DemoMoney::Payment> DemoMoney::payment(qint64 pendingId) const {
    const auto found = m_payments.constFind(pendingId);
    if (found == m_payments.cend()) return std::nullopt;
    return *found;
}

std::optional<DemoMoney::Packet> DemoMoney::packet(const QString& serial) const {
    const auto found = m_packets.constFind(serial);
    if (found == m_packets.cend()) return std::nullopt;
    return *found;
}

void DemoMoney::addPacket(Packet packet) {
    m_packets.insert(packet.serial, std::move(packet));
}

QJsonObject DemoMoney::packetContent(const Packet& packet) {
    return QJsonObject{{"serialnumber", packet.serial},
                       {"text", packet.remark},
                       {"mode", packet.mode},
                       {"status", "SEND"}};
}

// Each share except the last is drawn from 1 to most, where most leaves at least 1 fen for every
// later share and is at most twice the mean of what is left; the last share takes the rest.
// Seeding from the serial's hash makes the split depend only on serial, total and count. For a
// total of 100 over 3 shares, the first most is min(98, 66) = 66; if 40 is drawn, 60 is left, the
// next most is min(59, 60) = 59, a draw of 20 leaves 40, and the last share is 40.
QList<qint64> DemoMoney::luckyShares(const QString& serial, qint64 totalFen, qint64 count) {
    QList<qint64> shares;
    QRandomGenerator random(static_cast<quint32>(qHash(serial)));
    qint64 left = totalFen;
    for (qint64 i = count; i > 1 && i <= 10000; --i) {
        // At least 1 fen now and for every share after this one; at most
        // twice the mean of what is left.
        const qint64 most = std::max<qint64>(1, std::min(left - (i - 1), 2 * left / i));
        // bounded(most) returns 0 to most - 1, so the share falls in 1..most.
        const qint64 share = 1 + qint64(random.bounded(quint64(most)));
        const qint64 taken = std::min(share, most);
        shares.append(taken);
        left -= taken;
    }
    shares.append(left);
    return shares;
}

QJsonObject DemoMoney::statusOf(const Packet& packet, qint64 viewer) const {
    // openflag is always 1. grabstatus stays INIT until the viewer appears among the claims, and
    // then becomes SUCCESS with their amount.
    QJsonObject status{{"openflag", 1}, {"grabstatus", "INIT"}};
    for (const Claim& claim : packet.claims) {
        if (claim.uid != viewer) continue;
        status.insert(QStringLiteral("grabstatus"), QStringLiteral("SUCCESS"));
        status.insert(QStringLiteral("grabamount"), claim.fen);
    }
    // Expiry outranks exhaustion: TIMEOUT first, then SUCCESS when no shares are left, else SEND.
    const QString red = packet.expired            ? QStringLiteral("TIMEOUT")
                        : packet.shares.isEmpty() ? QStringLiteral("SUCCESS")
                                                  : QStringLiteral("SEND");
    status.insert(QStringLiteral("redstatus"), red);
    return status;
}

// Sums the claims into receivedamount; grablist ids are 1-based positions in claim order.
QJsonObject DemoMoney::infoOf(const Packet& packet) const {
    qint64 received = 0;
    QJsonArray claims;
    qint64 position = 0;
    for (const Claim& claim : packet.claims) {
        received += claim.fen;
        claims.append(QJsonObject{{"id", ++position},
                                  {"uid", claim.uid},
                                  {"nick", claim.nick},
                                  {"amount", claim.fen},
                                  {"bizcompletetime", claim.time}});
    }
    // Uses the same precedence as statusOf.
    const QString status = packet.expired            ? QStringLiteral("TIMEOUT")
                           : packet.shares.isEmpty() ? QStringLiteral("SUCCESS")
                                                     : QStringLiteral("SEND");
    const QJsonObject info{{"serialnumber", packet.serial},
                           {"uid", packet.sender},
                           {"nick", packet.senderNick},
                           {"remark", packet.remark},
                           {"mode", packet.mode},
                           {"chatmode", packet.chatmode},
                           {"status", status},
                           {"amount", packet.totalFen},
                           {"packetcount", packet.count},
                           {"receivedamount", received},
                           {"receivedcount", packet.claims.size()},
                           {"bizcreattime", packet.createTime}};
    return QJsonObject{{"info", info}, {"grablist", claims}};
}

} // namespace fakezorq
