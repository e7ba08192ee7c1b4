/*
 * Registers two factories on the pane's sheet table: one builds the pat-recall dialog from the
 * scope's state, the other a video player for the URL it is given. Both dialogs are parented to
 * the scope's parent widget.
 */
#include "views/chat/sheets/chat_pane_sheets.h"

#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/recall_pat_dialog.h"
#include "views/chat/sheets/video_player_sheet.h"

namespace kivo {

void addChatPaneSheets(PaneSheets& sheets) {
    sheets.recallPat = [](const PaneSheetScope& scope) -> QDialog* {
        return new RecallPatDialog(scope.state, scope.parent);
    };
    sheets.video = [](const PaneSheetScope& scope, const QUrl& url) -> QDialog* {
        return new VideoPlayerSheet(url, scope.parent);
    };
}

} // namespace kivo
