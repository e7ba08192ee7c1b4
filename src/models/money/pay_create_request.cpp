/*
 * Builds the values of one payment request from the chat read at submit. redPacket picks one of
 * three shapes from the chat kind and the lucky flag; transfer fills a single normal share aimed
 * at the peer. Both copy chatlinkid and the remark as given, and set the title and target text the
 * confirm pane shows.
 */
#include "models/money/pay_create_request.h"

#include <algorithm>

namespace kivo {

PayCreateRequest PayCreateRequest::redPacket(const Chat& chat, qint64 fen, qint64 count, bool lucky,
                                             const QString& remark) {
    PayCreateRequest request;
    request.payType = PayType::redPacket;
    request.chatlinkid = chat.chatlinkid;
    request.remark = remark;
    // A private chat ignores count and lucky: the packet type keeps its default of normal, and one
    // share carries the whole amount.
    if (!chat.group) {
        request.amountFen = fen;
        request.singleAmountFen = fen;
        request.packetCount = 1;
        request.displayTitle = QStringLiteral("个人红包");
        request.displayTarget = chat.displayName;
        return request;
    }
    // A count of 0 or below becomes 1. This keeps the division below from dividing by zero and
    // keeps the target text from showing "0 个".
    count = std::max<qint64>(count, 1);
    request.packetCount = count;
    request.displayTarget =
        chat.displayName + QStringLiteral(" · ") + QString::number(count) + QStringLiteral(" 个");
    if (lucky) {
        request.packetType = PacketType::lucky;
        request.amountFen = fen;
        request.singleAmountFen = fen;
        request.displayTitle = QStringLiteral("拼手气红包");
        return request;
    }
    // Equal whole-fen shares: the total sent may differ from the typed one.
    // A share below 1 fen is raised to 1, so share x count never exceeds
    // max(fen, count), which both fit.
    const qint64 share = std::max<qint64>(fen / count, 1);
    request.singleAmountFen = share;
    request.amountFen = share * count;
    request.displayTitle = QStringLiteral("普通红包");
    return request;
}

PayCreateRequest PayCreateRequest::transfer(const Chat& chat, qint64 peerUid, qint64 fen,
                                            const QString& remark) {
    PayCreateRequest request;
    request.payType = PayType::transfer;
    request.chatlinkid = chat.chatlinkid;
    request.amountFen = fen;
    request.singleAmountFen = fen;
    request.packetCount = 1;
    request.packetType = PacketType::normal;
    request.remark = remark;
    request.displayTitle = QStringLiteral("转账");
    request.displayTarget = chat.displayName;
    request.toUid = peerUid;
    return request;
}

} // namespace kivo
