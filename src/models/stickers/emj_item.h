#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One sticker of a pack.
struct EmjItem {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> fileURL;
    std::optional<QString> thumbURL;
    qint64 width = 48;
    qint64 height = 48;
    std::optional<qint64> packId;

    // Nothing when the row has neither a file URL nor a thumbnail key. A row
    // without an id gets one derived from its "file_url".
    static std::optional<EmjItem> from(const QJsonObject& object);

    bool operator==(const EmjItem&) const = default;
};

size_t qHash(const EmjItem& value, size_t seed = 0);

} // namespace kivo
