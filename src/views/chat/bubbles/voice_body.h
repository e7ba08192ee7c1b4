#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A voice clip: a speaker and its length, as wide as the clip is long;
// the speaker fills while the voice player plays this clip.
class VoiceBody : public MessageBody {
public:
    // The clip's length in whole seconds: 1 when the content has none.
    static qint64 secondsOf(const ChatMessage& message);
    // 60 + 6 per second, at most 220, at least 80.
    static int widthFor(qint64 seconds);
    static bool isPlaying(const ChatMessage& message, const BodyContext& context);

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
};

} // namespace kivo
