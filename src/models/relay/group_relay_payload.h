#pragma once

#include <QString>

#include <optional>

namespace kivo {

// A group relay (sign-up chain) carried as the content of a text message.
struct GroupRelayPayload {
    QString relayid;
    QString title = QStringLiteral("接龙");
    QString example;
    qint64 status = 1;
    qint64 itemCount = 0;

    // Reads a message's content; nothing unless it is a JSON object marked as
    // a relay (true "groupRelay" or any "relayid" key) with a non-empty id.
    static std::optional<GroupRelayPayload> parse(const std::optional<QString>& text);

    const QString& id() const { return relayid; }

    bool operator==(const GroupRelayPayload&) const = default;
};

size_t qHash(const GroupRelayPayload& value, size_t seed = 0);

} // namespace kivo
