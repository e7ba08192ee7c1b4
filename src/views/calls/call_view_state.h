#pragma once

#include "services/calls/call_controller.h"

namespace kivo::CallViewState {

// The callee's call before it is answered.
inline bool isIncoming(const CallController& call) {
    return call.role() == CallRole::callee && !call.answered();
}

inline bool isTalking(const CallController& call) {
    return call.answered() || call.connected();
}

} // namespace kivo::CallViewState
