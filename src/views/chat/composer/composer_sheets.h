#pragma once

namespace kivo {

// Registers the sheets the composer's tools open (the merge-forward target)
// with the conversation pane. Called once at start-up.
void registerComposerSheets();

} // namespace kivo
