#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A video: its cover in a 200 by 120 box with a play symbol, over the caption
// "[视频]".
class VideoBody : public MessageBody {
public:
    static constexpr const char16_t* kCaption = u"[视频]";

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
    bool isBare(const ChatMessage&) const override { return true; }
};

} // namespace kivo
