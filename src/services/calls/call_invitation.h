#pragma once

#include "services/calls/call_types.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// An incoming call as an 801 announces it.
struct CallInvitation {
    CallPeerInfo caller;
    CallType type = CallType::audio;
    std::optional<QString> callId;

    // Nothing when the body names no caller: "fromuid" (else "from", read only
    // when "fromuid" is missing or unreadable) absent or 0.
    static std::optional<CallInvitation> from(const QJsonObject& body);
};

} // namespace kivo
