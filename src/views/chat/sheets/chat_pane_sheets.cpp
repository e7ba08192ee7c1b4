#include "views/chat/sheets/chat_pane_sheets.h"

#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/recall_pat_dialog.h"
#include "views/chat/sheets/video_player_sheet.h"

namespace kivo {

void addChatPaneSheets(PaneSheets& sheets) {
    sheets.add(PaneSheet::RecallPat,
               [](AppState& state, MessagePaneState&, QWidget* parent) -> QDialog* {
                   return new RecallPatDialog(state, parent);
               });
    sheets.add(PaneSheet::VideoPlayer,
               [](AppState&, MessagePaneState& pane, QWidget* parent) -> QDialog* {
                   if (!pane.playingVideoURL) return nullptr;
                   return new VideoPlayerSheet(*pane.playingVideoURL, parent);
               });
}

} // namespace kivo
