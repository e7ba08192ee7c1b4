#pragma once

namespace kivo {

// Registers the money sheets with the conversation pane: sending a red
// packet or a transfer, and opening a red packet.
void registerPaymentSheets();

} // namespace kivo
