/*
 * Turns collected stickers and pack stickers into grid tiles: a resolved URL to show and the raw
 * path to send.
 */
#include "models/stickers/sticker_entry.h"

#include "config/app_config.h"

namespace kivo {

StickerEntry StickerEntry::of(const CollectEmotion& emotion) {
    return StickerEntry{AppConfig::resolveResourceURL(emotion.url), emotion.url, emotion.width,
                        emotion.height};
}

StickerEntry StickerEntry::of(const EmjItem& item) {
    // Presence, not emptiness, picks the shown path, so an empty thumbnail is passed on to be
    // resolved instead of falling back to the file.
    const std::optional<QString>& shown = item.thumbURL ? item.thumbURL : item.fileURL;
    QString sent;
    // Sending prefers the file. With neither present the path stays empty and sendable() is false.
    if (item.fileURL)
        sent = *item.fileURL;
    else if (item.thumbURL)
        sent = *item.thumbURL;
    return StickerEntry{AppConfig::resolveResourceURL(shown), sent, item.width, item.height};
}

} // namespace kivo
