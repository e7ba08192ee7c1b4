#pragma once

#include <QString>

#include <optional>

namespace kivo {

struct ChatMessage;

// A reference to a quoted message, carried in the reply's `operbizdata` as
// "zorq_quote:" + a compact JSON object of at most 255 characters in all.
struct QuotePayload {
    std::optional<QString> mid;
    std::optional<QString> uid;
    std::optional<QString> nick;
    // A one-line preview of the quoted content.
    std::optional<QString> content;
    qint64 msgType = 0;
    qint64 ct = 0;
    // Content under another name that some senders use; never written.
    std::optional<QString> text;

    static constexpr const char* kPrefix = "zorq_quote:";
    static constexpr qsizetype kMaxLength = 255;

    // The payload for quoting a message, its preview as the signed-in user
    // (currentNick) reads it.
    static QuotePayload from(const ChatMessage& message, const std::optional<QString>& currentNick);
    // The wire form; nothing when there is no message id to quote.
    static std::optional<QString> encode(const std::optional<QuotePayload>& payload);
    // Reads the prefixed form, a bare JSON object or a bare numeric mid.
    static std::optional<QuotePayload> decode(const std::optional<QString>& text);

    // "nick：content" as the quote bar shows it.
    QString previewLine() const;

    bool operator==(const QuotePayload&) const = default;
};

size_t qHash(const QuotePayload& value, size_t seed = 0);

} // namespace kivo
