#pragma once

#include <Qt>

#include <QtGlobal>

#include <optional>

namespace kivo {

// Between the stored key codes and modifier bits of a KeyCombo and Qt's keys
// and modifiers. Command is the Ctrl key here, control the Meta (Super) key
// and option the Alt key, so the default bindings land on Ctrl+Shift+A,
// Ctrl+L and Ctrl+Shift+W.
namespace KeyCodeTable {

// The stored key code of a Qt key (letters, digits, punctuation of the US
// layout, editing keys, arrows, F1–F12 and the modifier keys themselves).
std::optional<quint16> keyCode(Qt::Key key);
// The Qt key of a stored key code.
std::optional<Qt::Key> qtKey(quint16 keyCode);

quint64 modifierFlags(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiers(quint64 modifierFlags);

} // namespace KeyCodeTable

} // namespace kivo
