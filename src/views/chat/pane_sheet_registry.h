#pragma once

// Where the conversation pane finds the dialog for each of its sheets. Each
// feature registers its own sheets once at start-up, so the pane does not
// depend on every sheet it can show; a trigger with no sheet registered is
// cleared and logged by the pane.

#include "views/chat/message_pane_state.h"

#include <functional>

class QDialog;
class QWidget;

namespace kivo {

class AppState;

using PaneSheetFactory = std::function<QDialog*(AppState&, MessagePaneState&, QWidget* parent)>;

void registerPaneSheet(PaneSheet sheet, PaneSheetFactory factory);
// The factory for a sheet, or an empty function when none is registered.
PaneSheetFactory paneSheetFactory(PaneSheet sheet);

} // namespace kivo
