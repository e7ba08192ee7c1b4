#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One of the user's own collected stickers.
struct CollectEmotion {
    qint64 id = 0;
    QString url;
    qint64 width = 48;
    qint64 height = 48;

    // The picture comes from the JSON object inside "content" when there is
    // one, else from the row; nothing without a URL.
    static std::optional<CollectEmotion> from(const QJsonObject& object);

    bool operator==(const CollectEmotion&) const = default;
};

size_t qHash(const CollectEmotion& value, size_t seed = 0);

} // namespace kivo
