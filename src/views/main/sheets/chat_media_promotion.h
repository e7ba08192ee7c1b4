#pragma once

#include "models/chat/chat_message.h"

#include <QList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

// Media of the open conversation that the user has only viewed: copied
// from the HTTP cache into the media folder, so it is listed as a file.
namespace ChatMediaPromotion {

struct Target {
    QUrl url;
    QString name; // the suggested file name

    bool operator==(const Target&) const = default;
};

// What a loaded message would be kept as: voice, video (its cover when it
// has no video), picture or file; none for other messages or no URL.
std::optional<Target> targetFor(const ChatMessage& message);

// Copies each message's media that the HTTP cache still holds; results
// and failures are ignored, one message at a time, off the GUI thread.
QCoro::Task<> promote(QList<ChatMessage> messages);

} // namespace ChatMediaPromotion

} // namespace kivo
