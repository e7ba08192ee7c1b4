#pragma once

namespace kivo {

// Registers the conversation pane's own sheets: the pat-recall
// confirmation and the video player.
void registerChatPaneSheets();

} // namespace kivo
