#pragma once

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

    bool operator==(const GroupRelayItem&) const = default;
};

size_t qHash(const GroupRelayItem& value, size_t seed = 0);

} // namespace kivo
