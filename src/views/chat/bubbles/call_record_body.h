#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A call record: a phone or camera symbol, the call's kind and its length
// (or "未接通"), on the bubble colour of its sender.
class CallRecordBody : public MessageBody {
public:
    static QString titleOf(const ChatMessage& message);
    static QString detailOf(const std::optional<MsgCallInfo>& info);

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
