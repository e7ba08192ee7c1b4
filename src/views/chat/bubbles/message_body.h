#pragma once

// One painted body per message kind inside a bubble. The bubble delegate
// asks a body for its size once per message and width, paints it into the
// rectangle it placed, and asks it what a click at a point means. Bodies keep
// no state of their own: everything they draw comes from the message and the
// context.

#include "models/chat/chat_message.h"
#include "models/chat/msg_card_info.h"
#include "models/relay/group_relay_payload.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

class QPainter;
class QWidget;

namespace kivo {

class VoicePlayer;
class RemotePictureLoader;

// What the body needs of its surroundings while laying out and painting.
struct BodyContext {
    const VoicePlayer* player = nullptr;     // voice bodies follow its playing URL
    RemotePictureLoader* pictures = nullptr; // remote images; null draws placeholders
    bool isMine = false;                     // the current user sent it
    int maxWidth = 0;                        // widest the body may be
    qint64 rowKey = 0;                       // whom to repaint when a picture arrives
};

// What a click on a body asks the message list to do.
struct BodyAction {
    enum class Kind {
        None,
        PlayVoice,          // url
        PlayVideo,          // url
        OpenImage,          // url
        OpenFile,           // url, name
        OpenRedPacket,      // the message
        ReceiveTransfer,    // the message
        OpenRelay,          // the message's relay payload
        OpenStaticLocation, // url (the map link)
        JoinLiveLocation,   // sessionId
        OpenChatRecord,     // the message
        OpenCard,           // card
    };
    Kind kind = Kind::None;
    QUrl url;
    QString name;
    qint64 sessionId = 0;
    std::optional<MsgCardInfo> card;
    std::optional<GroupRelayPayload> relay; // OpenRelay
};

class MessageBody {
public:
    virtual ~MessageBody() = default;

    // The size the body takes for this message within context.maxWidth.
    virtual QSize sizeFor(const ChatMessage& message, const BodyContext& context) const = 0;
    // Paints into rect (the size above, placed by the delegate).
    virtual void paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                       const BodyContext& context) const = 0;
    // What a click at point (relative to rect's top-left) does.
    virtual BodyAction actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                                const BodyContext& context) const = 0;
    // Whether the body draws its own background (no bubble frame behind it).
    virtual bool isBare(const ChatMessage&) const { return false; }
    // The tooltip over the body; empty for none.
    virtual QString toolTip(const ChatMessage&) const { return {}; }
};

// The body for a message, or null for the delegate's own text body.
// One body serves every message of its kind (message_body_registry.cpp).
const MessageBody* messageBodyFor(const ChatMessage& message);

} // namespace kivo
