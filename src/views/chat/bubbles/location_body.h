#pragma once

#include "views/chat/bubbles/message_body.h"

namespace kivo {

// A static location or a live-location share: a map picture or placeholder,
// the title and the address on a white card. A click joins the share, or
// opens a static location in the web map.
class LocationBody : public MessageBody {
public:
    // The web map service the static location opens in.
    static constexpr const char* kMapServiceURL = "https://maps.google.com/";

    // The coordinate as the shortest decimal text that reads back the same;
    // a whole number keeps ".0".
    static QString coordinateText(double value);
    // The map address for a coordinate; nothing unless both are finite and
    // within range (latitude ±90, longitude ±180).
    static std::optional<QUrl> mapLink(const std::optional<MsgLocationInfo>& info);

    QSize sizeFor(const ChatMessage& message, const BodyContext& context) const override;
    void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
               const BodyContext& context) const override;
    BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                        const BodyContext& context) const override;
    bool isBare(const ChatMessage&) const override { return true; }
};

} // namespace kivo
