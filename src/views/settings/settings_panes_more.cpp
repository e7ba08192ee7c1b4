/*
 * Builds the panes that need a desktop service or the favourites callback, giving each pane only
 * the service it uses.
 */
#include "views/settings/settings_panes_more.h"

#include "views/settings/panes/general_pane.h"
#include "views/settings/panes/notifications_pane.h"
#include "views/settings/panes/privacy_pane.h"
#include "views/settings/panes/shortcuts_pane.h"

#include <QWidget>

namespace kivo {

QWidget* makeMorePane(SettingsPane pane, SettingsStore& store, const SettingsDesktop& desktop,
                      const FavouritesSheet& favourites, QWidget* parent) {
    switch (pane) {
    case SettingsPane::general:
        return new GeneralPane(store, desktop.launchAtLogin, parent);
    case SettingsPane::notifications:
        return new NotificationsPane(store, desktop.notify, parent);
    case SettingsPane::shortcuts:
        return new ShortcutsPane(store, desktop.shortcuts, parent);
    case SettingsPane::privacy:
        return new PrivacyPane(store, favourites, parent);
    // Account, plugins and about reach this branch only if a caller passes them here, and they get
    // an empty widget; SettingsView::makePane builds those three itself.
    default:
        return new QWidget(parent);
    }
}

} // namespace kivo
