#pragma once

namespace kivo {

struct PaneSheets;

// Adds the relay creation and joining sheets to the conversation pane's
// table.
void addRelaySheets(PaneSheets& sheets);

} // namespace kivo
