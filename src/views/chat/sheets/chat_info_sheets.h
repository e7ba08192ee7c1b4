#pragma once

#include "views/chat/sheets/chat_info_sheet.h"

#include <functional>

namespace kivo {

class LocationHelper;
struct PaneSheets;

// Adds the chat information sheet and the location share sheet to the
// conversation pane's table. `makeLocator` builds the share sheet's location
// helper (the sheet owns it); `links` are the sheets the information sheet
// opens from its cells.
void addChatInfoSheets(PaneSheets& sheets, std::function<LocationHelper*()> makeLocator,
                       ChatInfoSheet::Links links);

} // namespace kivo
