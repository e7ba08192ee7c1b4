#include "models/chat/message_content_type.h"

namespace kivo {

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

} // namespace kivo
