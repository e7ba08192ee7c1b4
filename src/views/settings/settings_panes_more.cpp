#include "views/settings/settings_panes_more.h"

#include "services/shortcuts/shortcut_hotkey_center.h"
#include "views/settings/panes/general_pane.h"
#include "views/settings/panes/notifications_pane.h"
#include "views/settings/panes/privacy_pane.h"
#include "views/settings/panes/shortcuts_pane.h"

#include <QWidget>

namespace kivo {

QWidget* makeMorePane(SettingsPane pane, SettingsStore& store, const FavouritesSheet& favourites,
                      QWidget* parent) {
    switch (pane) {
    case SettingsPane::general:
        return new GeneralPane(store, parent);
    case SettingsPane::notifications:
        return new NotificationsPane(store, parent);
    case SettingsPane::shortcuts:
        return new ShortcutsPane(store, ShortcutHotkeyCenter::shared(), parent);
    case SettingsPane::privacy:
        return new PrivacyPane(store, favourites, parent);
    default:
        return new QWidget(parent);
    }
}

} // namespace kivo
