#pragma once

#include "network/im_command.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>

#include <optional>

namespace kivo {

// The most one incoming frame may take, after inflation for a compressed one
// and as a WebSocket message for a plain one. A page of history is a few
// hundred kilobytes; past this a frame is refused rather than held.
inline constexpr qsizetype kMaxFrameBytes = 16 * 1024 * 1024;

// One incoming frame after decoding. `command` is nothing for a code outside
// the command table; `body` is nothing when the frame has none or it is not a
// JSON object.
struct IMFrame {
    std::optional<IMCommand> command;
    int rawCode = 0;
    std::optional<QJsonObject> body;
    // A page of history decoded with HistoryBodies::asText: the body's JSON
    // text, left for the receiver to read off the GUI thread together with
    // its messages; `body` is then nothing. Null for any other frame.
    QByteArray pageText;

    bool operator==(const IMFrame&) const = default;
};

// How a page of history (605, 621) is decoded: parsed into `body` like any
// other frame, or kept as text in `pageText`.
enum class HistoryBodies { parsed, asText };

// One outgoing frame before encoding.
struct IMOutgoingFrame {
    IMCommand command = IMCommand::heartbeatReq;
    std::optional<QJsonObject> body;

    bool operator==(const IMOutgoingFrame&) const = default;
};

// The bytes of an outgoing frame: the code as five digits, then the body as
// compact JSON when given. Throws APIError::server ("WS 编码失败").
QByteArray encodeTextFrame(IMCommand command, const std::optional<QJsonObject>& body = {});

// Decodes one WebSocket message (binary, or a text message's UTF-8 bytes),
// inflating it first when its two-byte head marks it as gzip. Throws
// APIError::server for a frame that cannot be read at all, or that inflates
// past kMaxFrameBytes; a body that is not a JSON object is logged and left out
// instead. The error's text is the protocol's; `refusal`, when given,
// receives what was wrong with the frame in words for the log.
IMFrame decodeWSFrame(const QByteArray& bytes, HistoryBodies historyBodies = HistoryBodies::parsed,
                      QString* refusal = nullptr);

// A frame body's JSON object; nothing (and a log line naming the code and the
// body's start) when the text is not one.
std::optional<QJsonObject> parseFrameBody(int code, const QByteArray& bodyBytes);

} // namespace kivo

Q_DECLARE_METATYPE(kivo::IMFrame)
Q_DECLARE_METATYPE(kivo::IMOutgoingFrame)
