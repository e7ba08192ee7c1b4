#pragma once

#include "views/settings/settings_pane.h"

class QWidget;

namespace kivo {

class SettingsStore;

// The general, shortcuts, notifications and privacy panes.
QWidget* makeMorePane(SettingsPane pane, SettingsStore& store, const FavouritesSheet& favourites,
                      QWidget* parent);

} // namespace kivo
