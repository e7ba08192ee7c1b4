#pragma once

// Where the conversation pane finds the dialog for each of its sheets. The
// app fills one table with every feature's sheets and hands it to the pane,
// so the pane does not depend on every sheet it can show; a trigger with no
// sheet in the table is cleared and logged by the pane.

#include "views/chat/message_pane_state.h"

#include <QHash>

#include <functional>

class QDialog;
class QWidget;

namespace kivo {

class AppState;

using PaneSheetFactory = std::function<QDialog*(AppState&, MessagePaneState&, QWidget* parent)>;

class PaneSheets {
public:
    void add(PaneSheet sheet, PaneSheetFactory factory);
    // The factory for a sheet, or an empty function when there is none.
    PaneSheetFactory factory(PaneSheet sheet) const;

private:
    QHash<int, PaneSheetFactory> m_factories;
};

} // namespace kivo
