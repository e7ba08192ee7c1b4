#pragma once

#include <functional>

namespace kivo {

class LocationHelper;

// Registers the chat information sheet and the location share sheet with
// the conversation pane's sheet registry. `makeLocator` builds the share
// sheet's location helper (the sheet owns it). Called once at start-up.
void registerChatInfoSheets(std::function<LocationHelper*()> makeLocator);

} // namespace kivo
