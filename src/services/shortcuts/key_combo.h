#pragma once

#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kivo {

// One shortcut binding as it is stored: a hardware key code of the standard
// US layout and modifier bits (shift 0x020000, control 0x040000, option
// 0x080000, command 0x100000). Key code 0xFFFF means "no shortcut".
// KeyCodeTable maps both to Qt keys and modifiers.
struct KeyCombo {
    static constexpr quint16 kNoKey = 0xFFFF;
    static constexpr quint64 kShift = 0x020000;
    static constexpr quint64 kControl = 0x040000;
    static constexpr quint64 kOption = 0x080000;
    static constexpr quint64 kCommand = 0x100000;
    static constexpr quint64 kModifierMask = 0x1E0000;
    static constexpr quint16 kEscapeKeyCode = 53;

    quint16 keyCode = kNoKey;
    quint64 carbonModifiers = 0;

    bool isNone() const { return keyCode == kNoKey; }

    // {"keyCode":…, "carbonModifiers":…}; both members are required and
    // must be whole numbers in range.
    static std::optional<KeyCombo> from(const QJsonObject& object);
    static std::optional<KeyCombo> fromJson(const QByteArray& json);
    QJsonObject toJsonObject() const;
    QByteArray toJson() const;

    // A binding from a recorded key press: none for a modifier key alone,
    // "no shortcut" for escape, else the key with its masked modifiers.
    static std::optional<KeyCombo> fromKeyPress(quint16 keyCode, quint64 modifierFlags);

    // The modifier symbols (control, option, shift, command) and the key's
    // label; empty for "no shortcut".
    QStringList displaySymbols() const;
    static QString keyLabel(quint16 keyCode);

    // Same key and the same modifiers within the mask.
    bool matches(quint16 pressedKeyCode, quint64 pressedModifiers) const;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

size_t qHash(const KeyCombo& combo, size_t seed = 0) noexcept;

} // namespace kivo
