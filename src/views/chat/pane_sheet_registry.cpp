/*
 * Keeps one process-wide sheet-to-factory table, built on first use; registering a sheet again
 * replaces its factory, and an unregistered sheet yields an empty function.
 */
#include "views/chat/pane_sheet_registry.h"

#include <QHash>

namespace kivo {

namespace {

QHash<int, PaneSheetFactory>& factories() {
    static QHash<int, PaneSheetFactory> table;
    return table;
}

} // namespace

void registerPaneSheet(PaneSheet sheet, PaneSheetFactory factory) {
    factories().insert(static_cast<int>(sheet), std::move(factory));
}

PaneSheetFactory paneSheetFactory(PaneSheet sheet) {
    return factories().value(static_cast<int>(sheet));
}

} // namespace kivo
