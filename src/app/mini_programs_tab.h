#pragma once

class QWidget;

namespace kivo {

class AppState;
class WebViews;

// The mini-program tab's view over its store. The store is made with the
// tab's first view and lives as long as the app's store; it learns the
// signed-in user from the app's store when a page asks, reads the desktop
// clipboard, and reports its failures to the app's alert. The programs run
// in the web engine's views (web).
QWidget* makeMiniProgramsTab(AppState& state, WebViews* web, QWidget* parent);

} // namespace kivo
