#include "views/chat/bubbles/message_body.h"

namespace kivo {

// Until the media, money, location and card bodies are registered, every
// message uses the delegate's text body.
const MessageBody* messageBodyFor(const ChatMessage&) {
    return nullptr;
}

} // namespace kivo
