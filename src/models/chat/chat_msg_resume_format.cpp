#include "models/chat/chat_msg_resume_format.h"

#include "models/chat/chat_time_format.h"
#include "models/chat/message_content_type.h"
#include "util/text_util.h"

namespace kivo::ChatMsgResumeFormat {

namespace {
// A bare number of this many characters is a call record, not a text.
constexpr qsizetype kCallNumberMin = 10;
constexpr qsizetype kCallNumberEnd = 20;
} // namespace

std::optional<QString> contentTypePreview(std::optional<qint64> ct) {
    const auto kind = messageContentType(ct);
    if (!kind) return {};
    switch (*kind) {
    case MessageContentType::text:
        return {};
    case MessageContentType::link:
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
    case MessageContentType::link88:
        return QStringLiteral("[链接]");
    }
    return {};
}

QString display(const std::optional<QString>& msgresume, std::optional<qint64> ct,
                std::optional<qint64> sysflag, const std::optional<QString>& fromnick,
                bool isGroup) {
    if (auto label = contentTypePreview(ct)) return *label;
    const QString text = msgresume.value_or(QString()).trimmed();
    if (text.isEmpty()) return {};
    const qsizetype length = graphemeCount(text);
    if (length >= kCallNumberMin && length < kCallNumberEnd && isAllNumeric(text))
        return QStringLiteral("[通话]");

    const QString localized = ServerMsgLocalizer::localize(text);
    if (!isGroup || sysflag == 1 || !fromnick) return localized;
    const QString nick = fromnick->trimmed();
    if (nick.isEmpty()) return localized;
    if (localized.startsWith(nick + u':') || localized.startsWith(u'"') ||
        localized.contains(QLatin1StringView(": ")))
        return localized;
    return nick + QStringLiteral(": ") + localized;
}

} // namespace kivo::ChatMsgResumeFormat
