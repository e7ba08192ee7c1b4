#pragma once

#include "views/settings/settings_pane.h"

class QWidget;

namespace kivo {

class DesktopNotify;
class LaunchAtLoginHelper;
class SettingsStore;
class ShortcutHotkeyCenter;

// The desktop services the settings panes work with; the app keeps them for
// the whole run.
struct SettingsDesktop {
    DesktopNotify& notify;
    ShortcutHotkeyCenter& shortcuts;
    LaunchAtLoginHelper& launchAtLogin;
};

// The general, shortcuts, notifications and privacy panes.
QWidget* makeMorePane(SettingsPane pane, SettingsStore& store, const SettingsDesktop& desktop,
                      const FavouritesSheet& favourites, QWidget* parent);

} // namespace kivo
