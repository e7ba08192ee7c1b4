#pragma once

#include "services/store/navigation.h"

#include <functional>

class QWidget;

namespace kivo {

class AppState;
class WebViews;

// A tab's view, built for the main shell, without web pages; nullptr leaves
// the tab to its empty pane.
QWidget* makeFeatureTabView(Navigation::Tab tab, AppState& state, QWidget* parent);
// The tabs' views, with the web engine's views for the tabs that show web
// pages.
std::function<QWidget*(Navigation::Tab, AppState&, QWidget*)> featureTabViews(WebViews* web);

} // namespace kivo
