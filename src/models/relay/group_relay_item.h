#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One entry of a group relay.
struct GroupRelayItem {
    qint64 id = 0;
    std::optional<qint64> uid;
    QString nick;
    // What the member wrote.
    QString content;

    // One member's entry; position (from 0) stands in for a missing id.
    // Never fails: odd fields keep their defaults.
    static GroupRelayItem from(const QJsonObject& row, qint64 position);

    bool operator==(const GroupRelayItem&) const = default;
};

size_t qHash(const GroupRelayItem& value, size_t seed = 0);

} // namespace kivo
