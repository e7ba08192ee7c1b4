#pragma once

#include "models/chat/msg_call_info.h"
#include "models/chat/msg_card_info.h"
#include "models/chat/msg_forward_info.h"
#include "models/chat/msg_location_info.h"
#include "models/money/msg_red_packet_info.h"
#include "models/money/msg_transfer_info.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace kivo {

struct ChatMessage;

// What a message's list row paints, read once from its content `c`: the
// content object, the media addresses, the payload records and the one-line
// text. ChatMessage::from attaches one to every message it builds, so a row
// never parses `c` again; a message whose inputs changed afterwards (or that
// was built by hand) gets a fresh one on each call instead.
struct ChatMessageDerived {
    // The inputs, kept to tell whether they still hold. `c` shares the
    // message's text buffer, so any change to the message's text detaches it
    // and the two buffers differ.
    std::optional<QString> c;
    std::optional<qint64> ct;
    std::optional<qint64> sendbysys;
    std::optional<QString> sysmsgkey;

    std::optional<QJsonObject> content;
    // The one-line text of a message that is neither a recall nor a pat, when
    // it depends on these inputs alone (not on the clock or the key).
    std::optional<QString> contentText;

    std::optional<QUrl> imageURL;
    std::optional<QUrl> videoURL;
    std::optional<QUrl> videoCoverURL;
    std::optional<QUrl> voiceURL;
    std::optional<qint64> voiceSeconds;
    std::optional<QUrl> fileURL;
    std::optional<QString> fileName;
    std::optional<qint64> fileBytes;
    std::optional<QString> fileSizeText;
    std::optional<QString> emotionRelativePath;
    std::pair<qint64, qint64> emotionPixelSize{0, 0};
    std::optional<MsgCardInfo> cardInfo;
    std::optional<MsgLocationInfo> locationInfo;
    std::optional<qint64> shareLocationSessionId;
    std::optional<MsgCallInfo> callInfo;
    std::optional<MsgRedPacketInfo> redPacketInfo;
    std::optional<MsgTransferInfo> transferInfo;
    std::optional<MsgForwardInfo> forwardInfo;

    static ChatMessageDerived of(const ChatMessage& message);
    // The same, made where the message's cache keeps it.
    static std::shared_ptr<const ChatMessageDerived> shared(const ChatMessage& message);
    // The message's one-line text past recalls and pats from these fields,
    // when it depends on nothing else.
    static std::optional<QString> stableTextOf(const ChatMessage& message,
                                               const ChatMessageDerived& derived);
    bool holdsFor(const ChatMessage& message) const;

private:
    void readFrom(const ChatMessage& message);
};

} // namespace kivo
