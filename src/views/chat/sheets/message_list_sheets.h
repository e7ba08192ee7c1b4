#pragma once

namespace kivo {

struct PaneSheets;

// Adds the message list's sheets to the pane's table: the forward picker
// and the group read-users sheet.
void addMessageListSheets(PaneSheets& sheets);

} // namespace kivo
