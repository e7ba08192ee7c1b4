/*
 * Maps a loaded chat message to the cached URL and file name its media would be kept under, and
 * copies such media into the media folder. targetFor picks the URL and the name by message kind.
 * promote walks a list, skips messages that have no target, and awaits each copy before it starts
 * the next.
 */
#include "views/main/sheets/chat_media_promotion.h"

#include "storage/app_cache.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace kivo::ChatMediaPromotion {

namespace {

// Reads "filename" from the message's JSON content. Missing content, unparsable JSON or a
// non-string value all give "file".
QString fileNameOf(const ChatMessage& message) {
    if (!message.c) return QStringLiteral("file");
    const QJsonDocument document = QJsonDocument::fromJson(message.c->toUtf8());
    const QJsonValue name = document.object().value(QLatin1StringView("filename"));
    return name.isString() ? name.toString() : QStringLiteral("file");
}

} // namespace

std::optional<Target> targetFor(const ChatMessage& message) {
    const std::optional<MessageContentType> kind = message.kind();
    if (!kind) return std::nullopt;
    // A message id of 42 gives names such as "image-42.jpg"; without an id the name uses "x", as
    // in "image-x.jpg".
    const QString mid = message.mid ? QString::number(*message.mid) : QStringLiteral("x");
    std::optional<QUrl> url;
    QString name;
    switch (*kind) {
    case MessageContentType::voice:
        url = message.voiceURL();
        name = QStringLiteral("voice-") + mid + QStringLiteral(".m4a");
        break;
    case MessageContentType::video:
        url = message.videoURL();
        if (!url) url = message.imageURL();
        name = QStringLiteral("video-") + mid + QStringLiteral(".mp4");
        break;
    case MessageContentType::image:
        url = message.imageURL();
        name = QStringLiteral("image-") + mid + QStringLiteral(".jpg");
        break;
    case MessageContentType::file:
        url = message.fileURL();
        name = fileNameOf(message);
        break;
    default:
        return std::nullopt;
    }
    if (!url) return std::nullopt;
    return Target{*url, name};
}

// The list is taken by value, so it stays alive across the awaits whatever the caller does with
// its own list.
QCoro::Task<> promote(QList<ChatMessage> messages) {
    for (const ChatMessage& message : messages) {
        const std::optional<Target> target = targetFor(message);
        if (!target) continue;
        try {
            auto copying = AppCache::persistCachedResourceAsync(target->url, target->name);
            [[maybe_unused]] const auto kept = co_await std::move(copying);
        } catch (const std::exception&) {
        }
    }
}

} // namespace kivo::ChatMediaPromotion
