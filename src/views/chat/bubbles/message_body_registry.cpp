/*
 * Maps a message to the shared body object that draws it, chosen by content kind, with a relay
 * payload check for what is left over. Each body is one constant instance at namespace scope, so
 * the returned pointer stays valid for the whole run and is never freed by the caller. A null
 * result tells the delegate to lay the message out as its own text.
 */
#include "views/chat/bubbles/message_body.h"

#include "views/chat/bubbles/call_record_body.h"
#include "views/chat/bubbles/card_body.h"
#include "views/chat/bubbles/chat_record_body.h"
#include "views/chat/bubbles/file_body.h"
#include "views/chat/bubbles/image_body.h"
#include "views/chat/bubbles/location_body.h"
#include "views/chat/bubbles/red_packet_body.h"
#include "views/chat/bubbles/relay_body.h"
#include "views/chat/bubbles/sticker_body.h"
#include "views/chat/bubbles/transfer_body.h"
#include "views/chat/bubbles/video_body.h"
#include "views/chat/bubbles/voice_body.h"

namespace kivo {

namespace {
// Bodies hold no state: one of each serves every row.
const StickerBody kSticker;
const ImageBody kImage;
const VoiceBody kVoice;
const VideoBody kVideo;
const FileBody kFile;
const RedPacketBody kRedPacket;
const TransferBody kTransfer;
const RelayBody kRelay;
const LocationBody kLocation;
const CallRecordBody kCallRecord;
const ChatRecordBody kChatRecord;
const CardBody kCard;
} // namespace

const MessageBody* messageBodyFor(const ChatMessage& message) {
    const auto kind = message.kind();
    if (kind) {
        switch (*kind) {
        case MessageContentType::emotion:
            return &kSticker;
        case MessageContentType::image:
            return &kImage;
        case MessageContentType::voice:
            return &kVoice;
        case MessageContentType::video:
            return &kVideo;
        case MessageContentType::file:
            return &kFile;
        case MessageContentType::redPacket:
            return &kRedPacket;
        case MessageContentType::transfer:
            return &kTransfer;
        case MessageContentType::location:
            return &kLocation;
        case MessageContentType::videoCall:
        // Video calls and voice calls share one call record body.
        case MessageContentType::voiceCall:
            return &kCallRecord;
        case MessageContentType::mergeForward:
            return &kChatRecord;
        case MessageContentType::card:
            return &kCard;
        case MessageContentType::text:
            // Plain text leaves the switch so that a relay payload can still claim it.
            break;
        case MessageContentType::link:
        case MessageContentType::link88:
            // Link messages return null at once and are never checked for a relay payload.
            return nullptr;
        }
    }
    // A relay travels as a text message (or one of a kind this client does
    // not know) and is told by its payload.
    if (RelayBody::payloadOf(message)) return &kRelay;
    // No kind, or text without a relay payload, falls to the delegate's own text body.
    return nullptr;
}

} // namespace kivo
