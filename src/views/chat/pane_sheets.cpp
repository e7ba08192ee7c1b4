/*
 * Keys factories by the sheet's integer value; adding a sheet again replaces it, and an absent
 * sheet yields an empty factory.
 */
#include "views/chat/pane_sheets.h"

namespace kivo {

void PaneSheets::add(PaneSheet sheet, PaneSheetFactory factory) {
    m_factories.insert(static_cast<int>(sheet), std::move(factory));
}

PaneSheetFactory PaneSheets::factory(PaneSheet sheet) const {
    return m_factories.value(static_cast<int>(sheet));
}

} // namespace kivo
