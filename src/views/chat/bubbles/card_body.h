#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A business card: the avatar, the name and the kind of card on a white
// card; official accounts and articles carry a chevron, since those open.
class CardBody : public MessageBody {
public:
    static QString kindLabelOf(const std::optional<MsgCardInfo>& info);
    static QString nameOf(const std::optional<MsgCardInfo>& info);
    static bool hasChevron(const std::optional<MsgCardInfo>& info);

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
    bool isBare(const ChatMessage&) const override { return true; }
};

} // namespace kivo
