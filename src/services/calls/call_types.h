#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace kivo {

// The kind of a call; the values are those of "type" on the wire.
enum class CallType : int {
    audio = 1,
    video = 2,
};

// The local side of a call.
enum class CallRole {
    caller,
    callee,
};

// The other party of a call.
struct CallPeerInfo {
    qint64 uid = 0;
    QString nick;
    std::optional<QString> avatar; // an avatar URL or path as the server gives it

    bool operator==(const CallPeerInfo&) const = default;
};

} // namespace kivo

Q_DECLARE_METATYPE(kivo::CallType)
Q_DECLARE_METATYPE(kivo::CallRole)
Q_DECLARE_METATYPE(kivo::CallPeerInfo)
