/*
 * Stores and reads the three shortcut bindings in the user defaults. Each action has a key string
 * that doubles as its notice name and a default. A binding is read fresh on every call, so a saved
 * change takes effect on the next lookup.
 */
#include "services/shortcuts/shortcut_prefs.h"

#include "settings/user_defaults.h"

#include <QVariant>

namespace kivo::ShortcutPrefs {

QString key(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::screenshot:
        return QString::fromLatin1(kScreenshotKey);
    case ShortcutAction::lock:
        return QString::fromLatin1(kLockKey);
    case ShortcutAction::toggleWindow:
        return QString::fromLatin1(kToggleWindowKey);
    }
    // This is reached only for an enum value outside the three actions, and returns an empty key.
    return {};
}

KeyCombo defaultBinding(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::screenshot:
        // Codes 0, 37 and 13 are A, L and W in KeyCodeTable's rows, and the modifiers give
        // Ctrl+Shift, Ctrl and Ctrl+Shift.
        return {0, KeyCombo::kShift | KeyCombo::kCommand};
    case ShortcutAction::lock:
        return {37, KeyCombo::kCommand};
    case ShortcutAction::toggleWindow:
        return {13, KeyCombo::kShift | KeyCombo::kCommand};
    }
    return {};
}

std::optional<KeyCombo> load(const QString& key) {
    const QVariant stored = UserDefaults::value(key);
    // Stored as bytes; a text holding the same JSON is read the same way.
    if (stored.typeId() != QMetaType::QByteArray && stored.typeId() != QMetaType::QString)
        return std::nullopt;
    // A QString converts to its UTF-8 bytes, so JSON stored as text decodes the same way.
    return KeyCombo::fromJson(stored.toByteArray());
}

void save(const QString& key, const KeyCombo& combo) {
    UserDefaults::setValue(key, combo.toJson());
}

KeyCombo binding(ShortcutAction action) {
    // A stored "no shortcut" combo decodes successfully and so overrides the default, which leaves
    // the action unbound.
    return load(key(action)).value_or(defaultBinding(action));
}

void setBinding(ShortcutAction action, const KeyCombo& combo) {
    save(key(action), combo);
}

} // namespace kivo::ShortcutPrefs
