#pragma once

#include "models/chat/chat_message.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace kivo {

// A page of history as its frame's body holds it: the body's messages under
// "data", in the order sent, and the body's other members.
struct MessagePage {
    // Every member of the body but "data".
    QJsonObject body;
    // The messages of the object elements of "data"; elements that are not
    // objects are skipped, objects that give no message dropped.
    QList<ChatMessage> messages;
    // The object elements "data" held, messages or not.
    qsizetype rows = 0;

    // Reads a body already parsed.
    static MessagePage of(const QJsonObject& body);
    // Reads a body's JSON text. Most pages are read straight from the text
    // (JsonScanner); one it does not take goes through the full parser, with
    // the same outcome. Nothing when the text is not a JSON object.
    static std::optional<MessagePage> read(const QByteArray& text);
    // The straight road alone: nothing when the scanner does not take the
    // text, whether or not it is JSON.
    static std::optional<MessagePage> scan(const QByteArray& text);

    bool operator==(const MessagePage&) const = default;
};

} // namespace kivo
