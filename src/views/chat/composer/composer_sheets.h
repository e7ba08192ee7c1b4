#pragma once

namespace kivo {

struct PaneSheets;

// Adds the sheets the composer's tools open (the merge-forward target) to
// the conversation pane's table.
void addComposerSheets(PaneSheets& sheets);

} // namespace kivo
