/*
 * Converts raw ct codes into message kinds, and kinds into the bracketed labels used in one-line
 * texts.
 */
#include "models/chat/message_content_type.h"

namespace kivo {

// Only the codes declared in the enum are accepted; gaps such as 7, 8 or 13 and anything above 17
// other than 88 give nothing, so such a message counts as text.
std::optional<MessageContentType> messageContentType(std::optional<qint64> raw) {
    if (!raw) return {};
    switch (*raw) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 88:
        return static_cast<MessageContentType>(*raw);
    default:
        return {};
    }
}

// Each enumerator has a case; the final return covers a value cast from a code outside the enum.
std::optional<QString> contentTypeLabel(MessageContentType type) {
    switch (type) {
    case MessageContentType::text:
        return {};
    case MessageContentType::link:
    // Both link codes share one label.
    case MessageContentType::link88:
        return QStringLiteral("[链接]");
    case MessageContentType::file:
        return QStringLiteral("[文件]");
    case MessageContentType::voice:
        return QStringLiteral("[语音]");
    case MessageContentType::video:
        return QStringLiteral("[视频]");
    case MessageContentType::image:
        return QStringLiteral("[图片]");
    case MessageContentType::card:
        return QStringLiteral("[名片]");
    case MessageContentType::videoCall:
        return QStringLiteral("[视频通话]");
    case MessageContentType::voiceCall:
        return QStringLiteral("[语音通话]");
    case MessageContentType::redPacket:
        return QStringLiteral("[红包]");
    case MessageContentType::location:
        return QStringLiteral("[位置]");
    case MessageContentType::emotion:
        return QStringLiteral("[表情]");
    case MessageContentType::transfer:
        return QStringLiteral("[转账]");
    case MessageContentType::mergeForward:
        return QStringLiteral("[聊天记录]");
    }
    return {};
}

} // namespace kivo
