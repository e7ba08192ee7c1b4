#pragma once

namespace kivo {

// Hands the features' views to the places that show them: the tab views of
// the main shell and the sheets of the conversation pane. Called once at
// start-up, before the main window is built.
void installFeatureViews();

} // namespace kivo
