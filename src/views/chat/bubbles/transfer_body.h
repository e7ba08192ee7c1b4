#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A money transfer: a yen symbol, the amount in yuan and the transfer's state
// or remark, on a light orange card.
class TransferBody : public MessageBody {
public:
    // "¥" and the amount in yuan with two decimals, in the C locale.
    static QString amountText(const std::optional<MsgTransferInfo>& info);
    static QString statusLineOf(const std::optional<MsgTransferInfo>& info);

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
    bool isBare(const ChatMessage&) const override { return true; }
};

} // namespace kivo
