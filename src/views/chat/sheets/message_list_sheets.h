#pragma once

namespace kivo {

// Registers the message list's sheets with the pane: the forward picker and
// the group read-users sheet. Call once at start-up.
void registerMessageListSheets();

} // namespace kivo
