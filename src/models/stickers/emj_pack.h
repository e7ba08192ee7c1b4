#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// A sticker pack from the sticker store.
struct EmjPack {
    qint64 id = 0;
    QString name = QStringLiteral("表情包");
    std::optional<QString> coverURL;
    std::optional<QString> description;
    std::optional<QString> author;
    bool installed = false;

    // Nothing when the row has no id, or an id of 0.
    static std::optional<EmjPack> from(const QJsonObject& object);

    bool operator==(const EmjPack&) const = default;
};

size_t qHash(const EmjPack& value, size_t seed = 0);

} // namespace kivo
