#pragma once

namespace kivo {

// Registers the red-packet and transfer sheets with the conversation pane.
void registerPaymentSheets();

} // namespace kivo
