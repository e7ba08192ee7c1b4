#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A sticker: the remote picture at the sticker's drawn size, "[表情]" when it
// has no address or fails to load.
class StickerBody : public MessageBody {
public:
    static constexpr const char16_t* kFallback = u"[表情]";

    static std::optional<QUrl> urlOf(const ChatMessage& message);
    // The drawn size, whole points.
    static QSize frameOf(const ChatMessage& message);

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
