#pragma once

#include "services/store/navigation.h"

#include <functional>

class QWidget;

namespace kivo {

class AppState;
class DesktopServices;
class WebViews;

// A tab's view, built for the main shell over the app's desktop services,
// without web pages; nullptr leaves the tab to its empty pane.
QWidget* makeFeatureTabView(Navigation::Tab tab, AppState& state, DesktopServices& desktop,
                            QWidget* parent);
// The tabs' views, with the web engine's views for the tabs that show web
// pages. The desktop services outlive every view.
std::function<QWidget*(Navigation::Tab, AppState&, QWidget*)>
featureTabViews(DesktopServices& desktop, WebViews* web);

} // namespace kivo
