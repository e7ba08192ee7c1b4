// Typed views of a message's content object, read once into the message's
// derived fields (chat_message_derived.h).
#include "models/chat/chat_message.h"

#include "config/app_config.h"
#include "models/chat/collect_msg_builder.h"
#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "util/text_util.h"

#include <algorithm>

namespace kivo {

namespace {

using Kind = MessageContentType;

// Stickers are drawn no larger than this on their longer side, and no
// smaller than the minimum on either side.
constexpr double kEmotionMaxSide = 120;
// A sticker side below this is raised to it before scaling in emotionSize.
constexpr qint64 kEmotionMinSide = 24;
// Used for a width or height that the content lacks or that int64 cannot read.
constexpr qint64 kEmotionDefaultPixels = 120;

// Nothing without a content object. Otherwise the first key that holds a string is passed to
// AppConfig::resolveResourceURL, which also receives nothing when no key does.
std::optional<QUrl> resolvedString(const std::optional<QJsonObject>& content,
                                   std::initializer_list<const char*> keys) {
    if (!content) return {};
    return AppConfig::resolveResourceURL(payload::firstString(*content, keys));
}

// A missing content reads like a missing key, as Undefined, so callers handle both the same way.
QJsonValue contentValue(const std::optional<QJsonObject>& content, const char* key) {
    if (!content) return QJsonValue(QJsonValue::Undefined);
    return content->value(QLatin1StringView(key));
}

std::optional<qint64> fileBytesOf(const std::optional<QJsonObject>& content) {
    const QJsonValue size = contentValue(content, "size");
    // A Boolean is no size; strings, integers and (truncated) doubles are.
    if (size.isBool()) return {};
    return int64(size);
}

// Below 1024 bytes the size shows in whole bytes, below 1 MiB in KB with one decimal, else in MB;
// for example, 512 gives "512 B" and 1536 gives "1.5 KB".
std::optional<QString> fileSizeTextOf(std::optional<qint64> bytes) {
    if (!bytes) return {};
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * 1024;
    if (*bytes < kKiB) return QString::number(*bytes) + QStringLiteral(" B");
    if (*bytes < kMiB) return formatFixed(double(*bytes) / kKiB, 1) + QStringLiteral(" KB");
    return formatFixed(double(*bytes) / kMiB, 1) + QStringLiteral(" MB");
}

// A missing side defaults to 120 pixels, and a zero or negative side is raised to 1; a width of 0
// with no height gives {1, 120}.
std::pair<qint64, qint64> emotionPixelSizeOf(const std::optional<QJsonObject>& content) {
    const qint64 width = int64(contentValue(content, "width")).value_or(kEmotionDefaultPixels);
    const qint64 height = int64(contentValue(content, "height")).value_or(kEmotionDefaultPixels);
    return {std::max<qint64>(width, 1), std::max<qint64>(height, 1)};
}

// The media addresses and payload records of the message's kind.
void readKindFields(std::optional<Kind> kind, const std::optional<QJsonObject>& content,
                    ChatMessageDerived& d) {
    // Without a content type, every kind field stays absent.
    if (!kind) return;
    switch (*kind) {
    case Kind::image:
        // The image's own url is preferred, and its cover address is the fallback.
        d.imageURL = resolvedString(content, {"url", "coverurl"});
        break;
    case Kind::video:
        // imageURL and videoURL prefer the video's own url, while videoCoverURL prefers coverurl;
        // each falls back to the other key.
        d.imageURL = resolvedString(content, {"url", "coverurl"});
        d.videoURL = resolvedString(content, {"url"});
        d.videoCoverURL = resolvedString(content, {"coverurl", "url"});
        break;
    case Kind::voice:
        d.voiceURL = resolvedString(content, {"url"});
        // The duration is taken from "seconds", else from "duration", and only when there is a
        // content object.
        if (content) d.voiceSeconds = pick(*content, {"seconds", "duration"}, int64);
        break;
    case Kind::file:
        d.fileURL = resolvedString(content, {"url"});
        break;
    case Kind::emotion:
        // The path comes from "emotion", else "url", and CollectMsgBuilder makes it relative.
        if (content)
            d.emotionRelativePath = CollectMsgBuilder::relativeResourcePath(
                payload::firstString(*content, {"emotion", "url"}));
        break;
    case Kind::card:
        if (content) d.cardInfo = MsgCardInfo::from(*content);
        break;
    case Kind::location:
        if (content) {
            d.locationInfo = MsgLocationInfo::from(*content);
            // The share session id sits in the same object as the location fields.
            d.shareLocationSessionId = pick(*content, {"shareSessionId", "sharesessionid"}, int64);
        }
        break;
    case Kind::videoCall:
    case Kind::voiceCall:
        // Calls, transfers and forwards get a record even without content, built from an empty
        // object; cards, locations and red packets need a content object.
        d.callInfo = MsgCallInfo::from(content.value_or(QJsonObject()), kind == Kind::videoCall);
        break;
    case Kind::redPacket:
        if (content) d.redPacketInfo = MsgRedPacketInfo::from(*content);
        break;
    case Kind::transfer:
        d.transferInfo = MsgTransferInfo::from(content.value_or(QJsonObject()));
        break;
    case Kind::mergeForward:
        d.forwardInfo = MsgForwardInfo::from(content.value_or(QJsonObject()));
        break;
    // Other kinds, text among them, get no kind fields.
    default:
        break;
    }
}

} // namespace

// A plain value, used as scratch when the cache does not hold; shared() builds the copy that a
// message keeps.
ChatMessageDerived ChatMessageDerived::of(const ChatMessage& message) {
    ChatMessageDerived d;
    d.readFrom(message);
    return d;
}

std::shared_ptr<const ChatMessageDerived> ChatMessageDerived::shared(const ChatMessage& message) {
    auto d = std::make_shared<ChatMessageDerived>();
    d->readFrom(message);
    return d;
}

// The inputs are copied first so that holdsFor can compare them later; the kind fields follow ct
// through message.kind().
void ChatMessageDerived::readFrom(const ChatMessage& message) {
    ChatMessageDerived& d = *this;
    d.c = message.c;
    d.ct = message.ct;
    d.sendbysys = message.sendbysys;
    d.sysmsgkey = message.sysmsgkey;
    d.content = payload::contentObject(message.c);
    readKindFields(message.kind(), d.content, d);
    // The file name, byte size, size text and sticker size are read whatever the kind, not only
    // for files and stickers.
    if (d.content) d.fileName = jsonString(d.content->value(QLatin1StringView("filename")));
    d.fileBytes = fileBytesOf(d.content);
    d.fileSizeText = fileSizeTextOf(d.fileBytes);
    d.emotionPixelSize = emotionPixelSizeOf(d.content);
    // Computed last, because stableTextOf reads the fields filled above.
    d.contentText = stableTextOf(message, d);
}

// Comparing the buffer address and length costs no character comparison. An equal text held in
// another buffer only fails the check and causes a recomputation, never a wrong result.
bool ChatMessageDerived::holdsFor(const ChatMessage& message) const {
    if (c.has_value() != message.c.has_value()) return false;
    // The same buffer means the same text: see the comment on `c`.
    if (c && (c->constData() != message.c->constData() || c->size() != message.c->size()))
        return false;
    // The other inputs compare by value.
    return ct == message.ct && sendbysys == message.sendbysys && sysmsgkey == message.sysmsgkey;
}

// A missing cache (a message built by hand) or a stale one leads to a fresh computation. The
// returned reference then lives only as long as the caller's scratch does.
const ChatMessageDerived& ChatMessage::derived(ChatMessageDerived& scratch) const {
    if (derivedCache.value && derivedCache.value->holdsFor(*this)) return *derivedCache.value;
    scratch = ChatMessageDerived::of(*this);
    return scratch;
}

std::optional<QUrl> ChatMessage::imageURL() const {
    // Each accessor has its own scratch, so a stale cache costs a full reparse of `c` on every
    // call; the field is copied out before the scratch goes.
    ChatMessageDerived scratch;
    return derived(scratch).imageURL;
}

std::optional<QUrl> ChatMessage::videoURL() const {
    ChatMessageDerived scratch;
    return derived(scratch).videoURL;
}

std::optional<QUrl> ChatMessage::videoCoverURL() const {
    ChatMessageDerived scratch;
    return derived(scratch).videoCoverURL;
}

std::optional<QUrl> ChatMessage::voiceURL() const {
    ChatMessageDerived scratch;
    return derived(scratch).voiceURL;
}

std::optional<qint64> ChatMessage::voiceSeconds() const {
    ChatMessageDerived scratch;
    return derived(scratch).voiceSeconds;
}

std::optional<QUrl> ChatMessage::fileURL() const {
    ChatMessageDerived scratch;
    return derived(scratch).fileURL;
}

std::optional<QString> ChatMessage::fileName() const {
    ChatMessageDerived scratch;
    return derived(scratch).fileName;
}

std::optional<qint64> ChatMessage::fileBytes() const {
    ChatMessageDerived scratch;
    return derived(scratch).fileBytes;
}

std::optional<QString> ChatMessage::fileSizeText() const {
    ChatMessageDerived scratch;
    return derived(scratch).fileSizeText;
}

std::optional<QString> ChatMessage::emotionRelativePath() const {
    ChatMessageDerived scratch;
    return derived(scratch).emotionRelativePath;
}

std::pair<qint64, qint64> ChatMessage::emotionPixelSize() const {
    ChatMessageDerived scratch;
    return derived(scratch).emotionPixelSize;
}

QSizeF ChatMessage::emotionSize() const {
    // For example, 240 by 60 pixels scales by 0.5 and is drawn at 120 by 30, while 10 by 10 is
    // raised to 24 by 24 and drawn at scale 1.
    const auto [pixelWidth, pixelHeight] = emotionPixelSize();
    const double width = double(std::max(pixelWidth, kEmotionMinSide));
    const double height = double(std::max(pixelHeight, kEmotionMinSide));
    // The scale never exceeds 1, so small stickers are never enlarged beyond the minimum sides.
    const double scale = std::min(1.0, kEmotionMaxSide / std::max(width, height));
    return {width * scale, height * scale};
}

std::optional<MsgCardInfo> ChatMessage::cardInfo() const {
    // The payload record is copied out, and the cached derived fields stay untouched.
    ChatMessageDerived scratch;
    return derived(scratch).cardInfo;
}

std::optional<MsgLocationInfo> ChatMessage::locationInfo() const {
    ChatMessageDerived scratch;
    return derived(scratch).locationInfo;
}

std::optional<qint64> ChatMessage::shareLocationSessionId() const {
    ChatMessageDerived scratch;
    return derived(scratch).shareLocationSessionId;
}

std::optional<MsgCallInfo> ChatMessage::callInfo() const {
    ChatMessageDerived scratch;
    return derived(scratch).callInfo;
}

std::optional<MsgRedPacketInfo> ChatMessage::redPacketInfo() const {
    ChatMessageDerived scratch;
    return derived(scratch).redPacketInfo;
}

std::optional<MsgTransferInfo> ChatMessage::transferInfo() const {
    ChatMessageDerived scratch;
    return derived(scratch).transferInfo;
}

std::optional<MsgForwardInfo> ChatMessage::forwardInfo() const {
    ChatMessageDerived scratch;
    return derived(scratch).forwardInfo;
}

} // namespace kivo
