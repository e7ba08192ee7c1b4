#pragma once

namespace kivo {

struct PaneSheets;

// Adds the money sheets to the conversation pane's table: sending a red
// packet or a transfer, and opening a red packet.
void addPaymentSheets(PaneSheets& sheets);

} // namespace kivo
