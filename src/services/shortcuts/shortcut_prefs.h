#pragma once

#include "services/shortcuts/key_combo.h"

#include <QString>

#include <array>
#include <optional>

namespace kivo {

// The three shortcut actions. Each one's user-defaults key is also the name
// of the notice posted when its shortcut is pressed.
enum class ShortcutAction { screenshot, lock, toggleWindow };

// The bindings in the user defaults, each stored as the JSON bytes of a
// KeyCombo. A missing or unreadable binding means the default.
namespace ShortcutPrefs {

inline constexpr const char* kScreenshotKey = "kivo.shortcut.screenshot";
inline constexpr const char* kLockKey = "kivo.shortcut.lock";
inline constexpr const char* kToggleWindowKey = "kivo.shortcut.toggleWindow";

// The order in which a key press is tested: the first match wins.
inline constexpr std::array<ShortcutAction, 3> kAllActions = {
    ShortcutAction::screenshot, ShortcutAction::lock, ShortcutAction::toggleWindow};

QString key(ShortcutAction action);
KeyCombo defaultBinding(ShortcutAction action);

// The stored binding, or none when it is missing or does not decode.
std::optional<KeyCombo> load(const QString& key);
void save(const QString& key, const KeyCombo& combo);

// load of the action's key, else its default.
KeyCombo binding(ShortcutAction action);
void setBinding(ShortcutAction action, const KeyCombo& combo);

inline KeyCombo screenshot() {
    return binding(ShortcutAction::screenshot);
}
inline KeyCombo lockApp() {
    return binding(ShortcutAction::lock);
}
inline KeyCombo toggleWindow() {
    return binding(ShortcutAction::toggleWindow);
}
inline void setScreenshot(const KeyCombo& c) {
    setBinding(ShortcutAction::screenshot, c);
}
inline void setLockApp(const KeyCombo& c) {
    setBinding(ShortcutAction::lock, c);
}
inline void setToggleWindow(const KeyCombo& c) {
    setBinding(ShortcutAction::toggleWindow, c);
}

} // namespace ShortcutPrefs

} // namespace kivo
