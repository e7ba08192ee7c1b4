#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A red packet: a red card with an envelope tile, the greeting and its state;
// finished packets (expired or all claimed) are darker.
class RedPacketBody : public MessageBody {
public:
    static constexpr const char16_t* kDefaultGreeting = u"恭喜发财，大吉大利";

    struct State {
        QString statusLine;
        bool finished = false;
        bool operator==(const State&) const = default;
    };
    static State stateOf(const std::optional<MsgRedPacketInfo>& info);
    static QString greetingOf(const std::optional<MsgRedPacketInfo>& info);

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
    bool isBare(const ChatMessage&) const override { return true; }
    QString toolTip(const ChatMessage& message) const override;
};

} // namespace kivo
