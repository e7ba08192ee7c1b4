#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The other party of a voice or video call.
struct CallPeerInfo {
    qint64 uid = 0;
    QString nick;
    std::optional<QString> avatar;

    bool operator==(const CallPeerInfo&) const = default;
};

} // namespace kivo
