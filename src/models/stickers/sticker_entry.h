#pragma once

#include "models/stickers/collect_emotion.h"
#include "models/stickers/emj_item.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

// One tile of a sticker grid: the picture shown for it and what a tap sends
// (the path exactly as the server gave it, with its size unscaled).
struct StickerEntry {
    std::optional<QUrl> url;
    QString emotion;
    qint64 w = 48;
    qint64 h = 48;

    // A favourite shows and sends its own path.
    static StickerEntry of(const CollectEmotion& emotion);
    // A pack sticker shows its thumbnail whenever the thumbnail field is
    // there (an empty one gives the placeholder), else its file, and sends
    // its file, else its thumbnail, else nothing (an empty path).
    static StickerEntry of(const EmjItem& item);

    // Whether a tap sends anything.
    bool sendable() const { return !emotion.isEmpty(); }

    bool operator==(const StickerEntry&) const = default;
};

} // namespace kivo
