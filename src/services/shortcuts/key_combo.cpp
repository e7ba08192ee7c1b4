/*
 * Reads and writes a shortcut binding as a two-member JSON object and builds one from a recorded
 * key press. It also turns a binding into display symbols and tests live key presses against it.
 * Only the four modifier bits under kModifierMask count when a binding is recorded or matched.
 * Equality and hashing, by contrast, compare the full stored modifier word.
 */
#include "services/shortcuts/key_combo.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace kivo {

namespace {

// Member names in the stored JSON. They must stay the same, or every saved binding stops decoding
// and falls back to its default.
inline const QString kKeyCodeKey = QStringLiteral("keyCode");
inline const QString kModifiersKey = QStringLiteral("carbonModifiers");

// A JSON number that is a whole number within [0, max].
std::optional<quint64> wholeNumber(const QJsonValue& value, double max) {
    // JSON strings are refused here, so "12" in quotes does not count as a number.
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Checks the value is a whole number in range. For the key code, 3.5, -1 and 65536 fail, while
    // 65535 passes and decodes as "no shortcut".
    if (number < 0 || number > max || std::floor(number) != number) return std::nullopt;
    return static_cast<quint64>(number);
}

} // namespace

std::optional<KeyCombo> KeyCombo::from(const QJsonObject& object) {
    const auto keyCode = wholeNumber(object.value(kKeyCodeKey), 0xFFFF);
    // Doubles carry integers exactly up to 2^53, far beyond any flag word.
    const auto modifiers = wholeNumber(object.value(kModifiersKey), 9007199254740992.0);
    // Both members are required. A missing member reads as undefined, which fails isDouble.
    if (!keyCode || !modifiers) return std::nullopt;
    return KeyCombo{static_cast<quint16>(*keyCode), *modifiers};
}

std::optional<KeyCombo> KeyCombo::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Any parse error, or a top-level array, gives nullopt.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return from(document.object());
}

QJsonObject KeyCombo::toJsonObject() const {
    return {{kKeyCodeKey, static_cast<qint64>(keyCode)},
            {kModifiersKey, static_cast<qint64>(carbonModifiers)}};
}

QByteArray KeyCombo::toJson() const {
    // QJsonObject keeps its keys sorted. The screenshot default therefore writes
    // {"carbonModifiers":1179648,"keyCode":0}, since 0x120000 is 1179648.
    return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact);
}

std::optional<KeyCombo> KeyCombo::fromKeyPress(quint16 keyCode, quint64 modifierFlags) {
    // This range covers the modifier-only codes 55 to 62 in KeyCodeTable's rows, so pressing Shift
    // alone records nothing.
    if (keyCode >= 54 && keyCode <= 63) return std::nullopt;
    // Escape clears the binding whatever modifiers are held, so it can never be bound itself.
    if (keyCode == kEscapeKeyCode) return KeyCombo{kNoKey, 0};
    // Bits outside the mask are dropped. For example, 0x120100 is stored as 0x120000.
    return KeyCombo{keyCode, modifierFlags & kModifierMask};
}

QString KeyCombo::keyLabel(quint16 keyCode) {
    static const QHash<quint16, QString> labels = {
        {36, QStringLiteral("↩")},    {48, QStringLiteral("⇥")},    {49, QStringLiteral("空格")},
        {51, QStringLiteral("⌫")},    {53, QStringLiteral("⎋")},    {123, QStringLiteral("←")},
        {124, QStringLiteral("→")},   {125, QStringLiteral("↓")},   {126, QStringLiteral("↑")},
        {122, QStringLiteral("F1")},  {120, QStringLiteral("F2")},  {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},  {96, QStringLiteral("F5")},   {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},   {100, QStringLiteral("F8")},  {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")}, {103, QStringLiteral("F11")}, {111, QStringLiteral("F12")},
        {0, QStringLiteral("A")},     {1, QStringLiteral("S")},     {2, QStringLiteral("D")},
        {3, QStringLiteral("F")},     {4, QStringLiteral("H")},     {5, QStringLiteral("G")},
        {6, QStringLiteral("Z")},     {7, QStringLiteral("X")},     {8, QStringLiteral("C")},
        {9, QStringLiteral("V")},     {11, QStringLiteral("B")},    {12, QStringLiteral("Q")},
        {13, QStringLiteral("W")},    {14, QStringLiteral("E")},    {15, QStringLiteral("R")},
        {16, QStringLiteral("Y")},    {17, QStringLiteral("T")},    {31, QStringLiteral("O")},
        {32, QStringLiteral("U")},    {34, QStringLiteral("I")},    {35, QStringLiteral("P")},
        {37, QStringLiteral("L")},    {38, QStringLiteral("J")},    {40, QStringLiteral("K")},
        {45, QStringLiteral("N")},    {46, QStringLiteral("M")},
    };
    // Codes with no entry, such as the digits, punctuation, Delete and Home, show as "·".
    return labels.value(keyCode, QStringLiteral("·"));
}

QStringList KeyCombo::displaySymbols() const {
    if (isNone()) return {};
    QStringList symbols;
    // Symbols always come in control, option, shift, command order, whatever order the bits were
    // set in.
    if (carbonModifiers & kControl) symbols << QStringLiteral("⌃");
    if (carbonModifiers & kOption) symbols << QStringLiteral("⌥");
    if (carbonModifiers & kShift) symbols << QStringLiteral("⇧");
    if (carbonModifiers & kCommand) symbols << QStringLiteral("⌘");
    symbols << keyLabel(keyCode);
    return symbols;
}

bool KeyCombo::matches(quint16 pressedKeyCode, quint64 pressedModifiers) const {
    // A "no shortcut" binding never fires, even if the pressed code is 0xFFFF.
    if (isNone()) return false;
    // Extra bits outside the mask are ignored on both sides, unlike operator==.
    return pressedKeyCode == keyCode &&
           (pressedModifiers & kModifierMask) == (carbonModifiers & kModifierMask);
}

size_t qHash(const KeyCombo& combo, size_t seed) noexcept {
    // Hashes the same two members that the defaulted operator== compares, so equal combos hash
    // equally.
    return qHashMulti(seed, combo.keyCode, combo.carbonModifiers);
}

} // namespace kivo
