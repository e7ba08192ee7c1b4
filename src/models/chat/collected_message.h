#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One item of the user's collection (favourites) as the server lists it.
struct CollectedMessage {
    // The item's id, used to delete it.
    qint64 id = 0;
    QString title;
    // The kind word and code sent when the item was collected.
    std::optional<QString> msgType;
    std::optional<qint64> contentType;
    // The collected content, as sent.
    std::optional<QString> payload;
    // A server-relative path of the item's picture.
    std::optional<QString> thumbUrl;
    std::optional<QString> createTime;

    // One row of the favourites list; nothing for a row without an id.
    static std::optional<CollectedMessage> from(const QJsonObject& row);

    bool operator==(const CollectedMessage&) const = default;
};

size_t qHash(const CollectedMessage& value, size_t seed = 0);

} // namespace kivo
