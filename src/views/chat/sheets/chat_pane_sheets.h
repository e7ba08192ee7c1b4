#pragma once

namespace kivo {

struct PaneSheets;

// Adds the conversation pane's own sheets to its table: the pat-recall
// confirmation and the video player.
void addChatPaneSheets(PaneSheets& sheets);

} // namespace kivo
