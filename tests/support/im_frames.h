#pragma once

#include "network/im_frame.h"
#include "network/im_socket_client.h"
#include "services/store/app_state.h"

#include <QJsonObject>

#include <optional>

namespace kivo::test {

// Hands the store one decoded frame exactly as its IM connection does once
// it has read it from the socket, without a socket.
inline void deliverFrame(AppState& store, int code, const std::optional<QJsonObject>& body) {
    Q_EMIT store.im()->didReceive(IMFrame{imCommandFromRaw(code), code, body, {}});
}

} // namespace kivo::test
