#pragma once

#include "util/api_error.h"

#include <QString>

#include <exception>
#include <optional>

namespace kivo {

struct ChatMessage;

// The collected-message JSON and the resource paths it stores.
namespace CollectMsgBuilder {

inline constexpr qsizetype kMaxPayloadLength = 1800;
inline constexpr qsizetype kMaxJSONLength = 4000;
inline constexpr qsizetype kMaxTitleLength = 80;

// The JSON text sent as the content of an add-to-collection request, its
// texts read as the signed-in user (currentNick) sees them; throws
// APIError::server for a kind that cannot be collected, a text that is too
// long or one that cannot be encoded.
QString buildJSON(const ChatMessage& message, const std::optional<QString>& currentNick);

// A resource URL or path as a path starting with "/", relative to the
// resource or API server; nothing for no input or an absolute URL without a
// path. A URL that does not parse comes back unchanged.
std::optional<QString> relativeResourcePath(const std::optional<QString>& text);

// True for a sticker message that has a sticker path.
bool canCollectEmotion(const ChatMessage& message);

} // namespace CollectMsgBuilder

} // namespace kivo
