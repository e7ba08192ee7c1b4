#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A file: a document symbol beside the name (two lines at most) and the size,
// on its own fill inside the bubble's.
class FileBody : public MessageBody {
public:
    static constexpr const char16_t* kNoName = u"文件";
    // The name a click passes on when the message has none.
    static constexpr const char16_t* kOpenName = u"file";

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
};

} // namespace kivo
