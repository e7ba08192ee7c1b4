#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One short video of the channels feed. Addresses stay as the server sent
// them; the views resolve them.
struct ChannelVideo {
    qint64 id = 0;
    // The title or, failing that, the description.
    std::optional<QString> title;
    std::optional<QString> coverURL;
    std::optional<QString> videoURL;
    std::optional<QString> nick;
    std::optional<qint64> uid;
    bool liked = false;
    qint64 likeCount = 0;
    qint64 commentCount = 0;
    bool favorited = false;
    bool followed = false;
    std::optional<QString> createTime;

    // Nothing when no id reads, or the id read is 0.
    static std::optional<ChannelVideo> from(const QJsonObject& object);

    bool operator==(const ChannelVideo&) const = default;
};

size_t qHash(const ChannelVideo& value, size_t seed = 0);

} // namespace kivo
