#pragma once

#include "services/store/navigation.h"

class QWidget;

namespace kivo {

class AppState;
class DesktopServices;

// A tab's view, built for the main shell over the app's desktop services;
// nullptr leaves the tab to its empty pane.
QWidget* makeFeatureTabView(Navigation::Tab tab, AppState& state, DesktopServices& desktop,
                            QWidget* parent);

// Hands the features' sheets to the conversation pane that shows them.
// Called once at start-up, before the main window is built; the desktop
// services outlive every view.
void installFeatureViews(DesktopServices& desktop);

} // namespace kivo
