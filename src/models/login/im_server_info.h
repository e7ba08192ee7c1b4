#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// Where the WebSocket IM connection goes ("/im/imserver" answer).
struct IMServerInfo {
    std::optional<QString> ip;
    std::optional<qint64> port;
    std::optional<qint64> ssl; // 1 means TLS

    bool useTLS() const { return ssl == 1; }

    // Fails (nothing) when "ip" holds anything but text, or "port"/"ssl" hold
    // something that is neither an integer nor text. Non-integer texts give none.
    static std::optional<IMServerInfo> decode(const QJsonValue& value);

    bool operator==(const IMServerInfo&) const = default;
};

} // namespace kivo
