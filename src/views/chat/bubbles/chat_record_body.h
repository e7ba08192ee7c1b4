#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A merged chat record: its title, a summary of up to four lines and the
// number of messages, on a white card.
class ChatRecordBody : public MessageBody {
public:
    // "共 N 条", or nothing below one message.
    static std::optional<QString> countLineOf(const std::optional<MsgForwardInfo>& info);

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint&, const QSize&, const ChatMessage&,
                        const BodyContext&) const override {
        return {};
    }
    bool isBare(const ChatMessage&) const override { return true; }
};

} // namespace kivo
