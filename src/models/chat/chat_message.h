#pragma once

#include "models/chat/chat_message_derived.h"
#include "models/chat/message_content_type.h"
#include "models/chat/message_fields.h"
#include "models/chat/quote_payload.h"

#include <QJsonObject>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace kivo {

// One chat message of any kind, one-to-one or group. Fields carry the IM
// server's wire keys; `c` holds plain text for a text message and a JSON
// object as text for every other kind. Every field may be absent: local
// messages that the server has not acknowledged have most of them empty.
struct ChatMessage {
    std::optional<qint64> mid;
    std::optional<qint64> chatlinkid;
    std::optional<qint64> ct;
    std::optional<QString> c;
    std::optional<qint64> uid;
    // The sender under the server's short key, used where `uid` is empty.
    std::optional<qint64> f;
    std::optional<qint64> touid;
    // The group id; present on group messages.
    std::optional<qint64> g;
    std::optional<QString> nick;
    std::optional<QString> avatar;
    // The server's time text (formatted or epoch digits).
    std::optional<QString> t;
    std::optional<qint64> readflag;
    std::optional<qint64> sendbysys;
    // Mentioned user ids joined by ",".
    std::optional<QString> at;
    std::optional<qint64> actflag;
    std::optional<QString> actname;
    std::optional<QString> actavatar;
    // "msgback" for a recall notice, "patPat" for a pat.
    std::optional<QString> sysmsgkey;
    std::optional<QString> opernick;
    std::optional<QString> tonicks;
    std::optional<qint64> encryptflag;
    std::optional<qint64> encryptver;
    // The id of the quoted message.
    std::optional<qint64> frommsgid;
    // A quote, the burn-after-reading marker, or the suffix text of a pat.
    std::optional<QString> operbizdata;
    std::optional<qint64> readcount;

    // What the row paints, computed once by from(). A cache, not part of the
    // message's value: equality and hashing ignore it.
    struct DerivedCache {
        std::shared_ptr<const ChatMessageDerived> value;
        bool operator==(const DerivedCache&) const { return true; }
    };
    DerivedCache derivedCache;

    // Reads one message object as the IM connection or a history answer
    // delivers it. Nothing when it has no mid, no time and no content.
    static std::optional<ChatMessage> from(const QJsonObject& object);
    static std::optional<ChatMessage> from(const MessageFields& fields);

    // The row identity: "mid-<mid>", or "tmp-<t>-<sender>-<first 48 of c>".
    QString id() const;
    std::optional<MessageContentType> kind() const { return messageContentType(ct); }

    // System rows and capabilities.
    bool isSystem() const;
    bool isPatPat() const;
    bool canWithdraw() const;
    bool canForward() const;
    bool canDelete() const;

    // The message as one line of text; a pat names the signed-in user (by
    // currentNick, nothing when no one is signed in) as "你".
    QString displayText(const std::optional<QString>& currentNick) const;
    QString patPatDisplayText(const std::optional<QString>& currentNick) const;
    bool isBurnDestroyed() const;

    // Media and payload accessors, computed once when the message was built.
    std::optional<QUrl> imageURL() const;
    std::optional<QUrl> videoURL() const;
    std::optional<QUrl> videoCoverURL() const;
    std::optional<QUrl> voiceURL() const;
    std::optional<qint64> voiceSeconds() const;
    std::optional<QUrl> fileURL() const;
    std::optional<QString> fileName() const;
    std::optional<qint64> fileBytes() const;
    std::optional<QString> fileSizeText() const;
    std::optional<QString> emotionRelativePath() const;
    // Width and height in pixels, each at least 1 (120 when not given).
    std::pair<qint64, qint64> emotionPixelSize() const;
    // The drawn size: each side at least 24, the longer at most 120.
    QSizeF emotionSize() const;
    std::optional<MsgCardInfo> cardInfo() const;
    std::optional<MsgLocationInfo> locationInfo() const;
    std::optional<qint64> shareLocationSessionId() const;
    std::optional<MsgCallInfo> callInfo() const;
    std::optional<MsgRedPacketInfo> redPacketInfo() const;
    std::optional<MsgTransferInfo> transferInfo() const;
    std::optional<MsgForwardInfo> forwardInfo() const;

    // The derived fields: the ones from() computed while the inputs they were
    // computed from still hold, else freshly computed into `scratch`.
    const ChatMessageDerived& derived(ChatMessageDerived& scratch) const;

    // The message this one quotes.
    std::optional<QuotePayload> quote() const;

    bool operator==(const ChatMessage&) const = default;
};

size_t qHash(const ChatMessage& value, size_t seed = 0);

} // namespace kivo
