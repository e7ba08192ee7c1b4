#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// An image: the remote picture within a 220-point square, "[图片]" without an
// address, "[图片加载失败]" when it cannot be loaded. The first time a row
// shows the loaded picture, its bytes are copied from the URL cache into the
// chat media cache.
class ImageBody : public MessageBody {
public:
    static constexpr const char16_t* kNoImage = u"[图片]";
    static constexpr const char16_t* kFailed = u"[图片加载失败]";

    // The name the copy in the media cache is kept under.
    static QString suggestedName(const ChatMessage& message);
    // A picture of natural size drawn within the bound (and maxWidth, when
    // set), keeping its shape.
    static QSize fittedSize(const QSize& natural, int maxWidth);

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
