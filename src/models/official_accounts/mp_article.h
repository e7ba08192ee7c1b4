#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// An official-account article.
struct MpArticle {
    // Kinds of contentType; any other value is read as kText.
    static constexpr qint64 kText = 1;
    static constexpr qint64 kImage = 2;
    static constexpr qint64 kVideo = 3;
    static constexpr qint64 kAudio = 4;

    qint64 id = 0;
    std::optional<qint64> mpId;
    QString title;
    std::optional<QString> summary;
    std::optional<QString> cover;
    // Plain text or HTML.
    std::optional<QString> content;
    // The picture, video or audio of the media kinds.
    std::optional<QString> mediaURL;
    qint64 contentType = kText;
    qint64 viewCount = 0;
    qint64 likeCount = 0;
    qint64 commentCount = 0;
    bool liked = false;
    // The full text is for followers only.
    bool needFollow = false;
    std::optional<QString> mpName;
    std::optional<QString> mpAvatar;
    std::optional<QString> createTime;

    // Nothing without an id of at least 1 or a non-blank title.
    static std::optional<MpArticle> from(const QJsonObject& object);

    bool operator==(const MpArticle&) const = default;
};

size_t qHash(const MpArticle& value, size_t seed = 0);

} // namespace kivo
