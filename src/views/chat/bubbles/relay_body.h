#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A group relay, carried as a text message: its title, example and state on
// a white card.
class RelayBody : public MessageBody {
public:
    // The relay in a message that travels as text (no kind, text or an
    // unknown kind); nothing for any other message.
    static std::optional<GroupRelayPayload> payloadOf(const ChatMessage& message);
    static QString stateLineOf(const GroupRelayPayload& relay);

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
    bool isBare(const ChatMessage&) const override { return true; }
};

} // namespace kivo
