// Typed views of a message's content object. Nothing is cached: each getter
// parses `c` again.
#include "models/chat/chat_message.h"

#include "config/app_config.h"
#include "models/chat/collect_msg_builder.h"
#include "models/json/json_readers.h"
#include "models/chat/message_readers.h"
#include "util/text_util.h"

#include <algorithm>

namespace kivo {

namespace {

using Kind = MessageContentType;

// Stickers are drawn no larger than this on their longer side, and no
// smaller than the minimum on either side.
constexpr double kEmotionMaxSide = 120;
constexpr qint64 kEmotionMinSide = 24;
constexpr qint64 kEmotionDefaultPixels = 120;

std::optional<QUrl> resolvedString(const std::optional<QJsonObject>& content,
                                   std::initializer_list<const char*> keys) {
    if (!content) return {};
    return AppConfig::resolveResourceURL(message::firstString(*content, keys));
}

QJsonValue contentValue(const std::optional<QJsonObject>& content, const char* key) {
    if (!content) return QJsonValue(QJsonValue::Undefined);
    return content->value(QLatin1StringView(key));
}

} // namespace

std::optional<QUrl> ChatMessage::imageURL() const {
    const auto k = kind();
    if (k != Kind::image && k != Kind::video) return {};
    return resolvedString(message::contentObject(c), {"url", "coverurl"});
}

std::optional<QUrl> ChatMessage::videoURL() const {
    if (kind() != Kind::video) return {};
    return resolvedString(message::contentObject(c), {"url"});
}

std::optional<QUrl> ChatMessage::videoCoverURL() const {
    if (kind() != Kind::video) return {};
    return resolvedString(message::contentObject(c), {"coverurl", "url"});
}

std::optional<QUrl> ChatMessage::voiceURL() const {
    if (kind() != Kind::voice) return {};
    return resolvedString(message::contentObject(c), {"url"});
}

std::optional<qint64> ChatMessage::voiceSeconds() const {
    if (kind() != Kind::voice) return {};
    const auto content = message::contentObject(c);
    if (!content) return {};
    return pick(*content, {"seconds", "duration"}, int64);
}

std::optional<QUrl> ChatMessage::fileURL() const {
    if (kind() != Kind::file) return {};
    return resolvedString(message::contentObject(c), {"url"});
}

std::optional<QString> ChatMessage::fileName() const {
    const auto content = message::contentObject(c);
    if (!content) return {};
    return jsonString(content->value(QLatin1StringView("filename")));
}

std::optional<qint64> ChatMessage::fileBytes() const {
    const QJsonValue size = contentValue(message::contentObject(c), "size");
    // A Boolean is no size; strings, integers and (truncated) doubles are.
    if (size.isBool()) return {};
    return int64(size);
}

std::optional<QString> ChatMessage::fileSizeText() const {
    const auto bytes = fileBytes();
    if (!bytes) return {};
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * 1024;
    if (*bytes < kKiB) return QString::number(*bytes) + QStringLiteral(" B");
    if (*bytes < kMiB) return formatFixed(double(*bytes) / kKiB, 1) + QStringLiteral(" KB");
    return formatFixed(double(*bytes) / kMiB, 1) + QStringLiteral(" MB");
}

std::optional<QString> ChatMessage::emotionRelativePath() const {
    if (kind() != Kind::emotion) return {};
    const auto content = message::contentObject(c);
    if (!content) return {};
    return CollectMsgBuilder::relativeResourcePath(
        message::firstString(*content, {"emotion", "url"}));
}

std::pair<qint64, qint64> ChatMessage::emotionPixelSize() const {
    const auto content = message::contentObject(c);
    const qint64 width = int64(contentValue(content, "width")).value_or(kEmotionDefaultPixels);
    const qint64 height = int64(contentValue(content, "height")).value_or(kEmotionDefaultPixels);
    return {std::max<qint64>(width, 1), std::max<qint64>(height, 1)};
}

QSizeF ChatMessage::emotionSize() const {
    const auto [pixelWidth, pixelHeight] = emotionPixelSize();
    const double width = double(std::max(pixelWidth, kEmotionMinSide));
    const double height = double(std::max(pixelHeight, kEmotionMinSide));
    const double scale = std::min(1.0, kEmotionMaxSide / std::max(width, height));
    return {width * scale, height * scale};
}

std::optional<MsgCardInfo> ChatMessage::cardInfo() const {
    if (kind() != Kind::card) return {};
    const auto content = message::contentObject(c);
    if (!content) return {};
    return MsgCardInfo::from(*content);
}

std::optional<MsgLocationInfo> ChatMessage::locationInfo() const {
    if (kind() != Kind::location) return {};
    const auto content = message::contentObject(c);
    if (!content) return {};
    return MsgLocationInfo::from(*content);
}

std::optional<qint64> ChatMessage::shareLocationSessionId() const {
    if (kind() != Kind::location) return {};
    const auto content = message::contentObject(c);
    if (!content) return {};
    return pick(*content, {"shareSessionId", "sharesessionid"}, int64);
}

std::optional<MsgCallInfo> ChatMessage::callInfo() const {
    const auto k = kind();
    if (k != Kind::videoCall && k != Kind::voiceCall) return {};
    return MsgCallInfo::from(message::contentObject(c).value_or(QJsonObject()),
                             k == Kind::videoCall);
}

std::optional<MsgRedPacketInfo> ChatMessage::redPacketInfo() const {
    if (kind() != Kind::redPacket) return {};
    const auto content = message::contentObject(c);
    if (!content) return {};
    return MsgRedPacketInfo::from(*content);
}

std::optional<MsgTransferInfo> ChatMessage::transferInfo() const {
    if (kind() != Kind::transfer) return {};
    return MsgTransferInfo::from(message::contentObject(c).value_or(QJsonObject()));
}

std::optional<MsgForwardInfo> ChatMessage::forwardInfo() const {
    if (kind() != Kind::mergeForward) return {};
    return MsgForwardInfo::from(message::contentObject(c).value_or(QJsonObject()));
}

} // namespace kivo
