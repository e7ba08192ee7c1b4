#pragma once

namespace kivo {

class AppState;
class FileRevealer;
class MainShellView;

// Presents the more menu's sheets over the shell while its flags say so:
// chat files, chat history management and feedback. A sheet that closes
// lowers its flag; a flag lowered by the shell closes its sheet.
void attachMoreMenuSheets(MainShellView& shell, AppState& state, FileRevealer& revealer);

} // namespace kivo
