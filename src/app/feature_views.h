#pragma once

#include "services/store/navigation.h"

class QWidget;

namespace kivo {

class AppState;

// A tab's view, built for the main shell; nullptr leaves the tab to its
// empty pane.
QWidget* makeFeatureTabView(Navigation::Tab tab, AppState& state, QWidget* parent);

} // namespace kivo
