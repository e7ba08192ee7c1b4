#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kivo {

// The known content kinds of a message and the codes that travel in `ct`.
// Any other code has no kind and is shown as text.
enum class MessageContentType : qint64 {
    text = 1,
    link = 2,
    file = 3,
    voice = 4,
    video = 5,
    image = 6,
    card = 9,
    videoCall = 10,
    voiceCall = 11,
    redPacket = 12,
    location = 14,
    emotion = 15,
    transfer = 16,
    mergeForward = 17,
    link88 = 88,
};

// The kind of a raw code; nothing for a code outside the table.
std::optional<MessageContentType> messageContentType(std::optional<qint64> raw);

// The bracketed label that stands for a kind in one-line texts ("[图片]");
// nothing for text, which shows itself.
std::optional<QString> contentTypeLabel(MessageContentType type);

constexpr qint64 rawValue(MessageContentType type) {
    return static_cast<qint64>(type);
}

} // namespace kivo
