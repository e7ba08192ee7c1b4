#pragma once

namespace kivo {

// Registers the relay creation and joining sheets with the conversation
// pane's sheet registry. Called once at start-up.
void registerRelaySheets();

} // namespace kivo
