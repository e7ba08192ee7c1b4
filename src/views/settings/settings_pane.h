#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace kivo {

// What presents the favourites from the privacy pane; the pane shows
// "我的收藏" only when there is one.
using FavouritesSheet = std::function<QDialog*(QWidget* parent)>;

// The panes of the settings page, in the sidebar's order.
enum class SettingsPane { account, general, shortcuts, notifications, privacy, plugins, about };

// The four sheets the account pane opens.
enum class SettingsSheet { profile, changePassword, devices, storage };

namespace SettingsPanes {

// Every pane, in order; the sidebar shows all of them.
QList<SettingsPane> visible();
// "account", "general", …; a pane is known by it.
QString rawValue(SettingsPane pane);
// Nothing for a text that names no pane.
std::optional<SettingsPane> fromRawValue(const QString& raw);
QString title(SettingsPane pane);
QString symbol(SettingsPane pane);
// "profile", "pwd", "devices", "storage".
QString identity(SettingsSheet sheet);

} // namespace SettingsPanes

} // namespace kivo
