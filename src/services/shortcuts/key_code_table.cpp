/*
 * Translates between Qt keys and modifiers and the stored KeyCombo codes and bits. One constant
 * table of hardware codes feeds two lookup hashes, each built once on its first use. keyCode also
 * accepts a few alias keys. qtKey returns only the primary key from the table, so going from key
 * to code and back is not always lossless.
 */
#include "services/shortcuts/key_code_table.h"

#include "services/shortcuts/key_combo.h"

#include <QHash>

#include <utility>

namespace kivo::KeyCodeTable {

namespace {

// One table entry. Each code and each Qt key appears in kRows only once, so both hashes are
// one-to-one over the rows.
struct Row {
    quint16 code;
    Qt::Key key;
};

// Hardware codes of the US (ANSI) layout.
constexpr Row kRows[] = {
    {0, Qt::Key_A},         {1, Qt::Key_S},          {2, Qt::Key_D},
    {3, Qt::Key_F},         {4, Qt::Key_H},          {5, Qt::Key_G},
    {6, Qt::Key_Z},         {7, Qt::Key_X},          {8, Qt::Key_C},
    {9, Qt::Key_V},         {11, Qt::Key_B},         {12, Qt::Key_Q},
    {13, Qt::Key_W},        {14, Qt::Key_E},         {15, Qt::Key_R},
    {16, Qt::Key_Y},        {17, Qt::Key_T},         {18, Qt::Key_1},
    {19, Qt::Key_2},        {20, Qt::Key_3},         {21, Qt::Key_4},
    {22, Qt::Key_6},        {23, Qt::Key_5},         {24, Qt::Key_Equal},
    {25, Qt::Key_9},        {26, Qt::Key_7},         {27, Qt::Key_Minus},
    {28, Qt::Key_8},        {29, Qt::Key_0},         {30, Qt::Key_BracketRight},
    {31, Qt::Key_O},        {32, Qt::Key_U},         {33, Qt::Key_BracketLeft},
    {34, Qt::Key_I},        {35, Qt::Key_P},         {36, Qt::Key_Return},
    {37, Qt::Key_L},        {38, Qt::Key_J},         {39, Qt::Key_Apostrophe},
    {40, Qt::Key_K},        {41, Qt::Key_Semicolon}, {42, Qt::Key_Backslash},
    {43, Qt::Key_Comma},    {44, Qt::Key_Slash},     {45, Qt::Key_N},
    {46, Qt::Key_M},        {47, Qt::Key_Period},    {48, Qt::Key_Tab},
    {49, Qt::Key_Space},    {50, Qt::Key_QuoteLeft}, {51, Qt::Key_Backspace},
    {53, Qt::Key_Escape},   {55, Qt::Key_Control},   {56, Qt::Key_Shift},
    {57, Qt::Key_CapsLock}, {58, Qt::Key_Alt},       {59, Qt::Key_Meta},
    {61, Qt::Key_AltGr},    {62, Qt::Key_Super_R},   {96, Qt::Key_F5},
    {97, Qt::Key_F6},       {98, Qt::Key_F7},        {99, Qt::Key_F3},
    {100, Qt::Key_F8},      {101, Qt::Key_F9},       {103, Qt::Key_F11},
    {109, Qt::Key_F10},     {111, Qt::Key_F12},      {115, Qt::Key_Home},
    {116, Qt::Key_PageUp},  {117, Qt::Key_Delete},   {118, Qt::Key_F4},
    {119, Qt::Key_End},     {120, Qt::Key_F2},       {121, Qt::Key_PageDown},
    {122, Qt::Key_F1},      {123, Qt::Key_Left},     {124, Qt::Key_Right},
    {125, Qt::Key_Down},    {126, Qt::Key_Up},
};

// Keys that reach Qt under a second name.
constexpr std::pair<Qt::Key, quint16> kAliases[] = {
    {Qt::Key_Enter, 36},
    {Qt::Key_Backtab, 48},
    {Qt::Key_Super_L, 59},
};

} // namespace

// Returns nullopt for keys outside the table, such as the numpad keys or F13 and above.
std::optional<quint16> keyCode(Qt::Key key) {
    // A function-local static is initialised once, and C++ makes that first initialisation
    // thread-safe.
    static const QHash<int, quint16> byKey = [] {
        QHash<int, quint16> map;
        for (const Row& row : kRows)
            map.insert(row.key, row.code);
        // None of the alias keys appear in kRows, so they add entries rather than replace them.
        // For example, Key_Enter and Key_Return both give 36.
        for (const auto& [key, code] : kAliases)
            map.insert(key, code);
        return map;
    }();
    const auto found = byKey.constFind(key);
    if (found == byKey.cend()) return std::nullopt;
    return *found;
}

// Built from kRows only, so code 36 gives Key_Return and never Key_Enter, and 48 gives Key_Tab and
// never Key_Backtab.
std::optional<Qt::Key> qtKey(quint16 code) {
    static const QHash<quint16, Qt::Key> byCode = [] {
        QHash<quint16, Qt::Key> map;
        for (const Row& row : kRows)
            map.insert(row.code, row.key);
        return map;
    }();
    const auto found = byCode.constFind(code);
    if (found == byCode.cend()) return std::nullopt;
    return *found;
}

// The mapping is crosswise. Ctrl becomes command and Meta becomes control. Ctrl+Shift gives
// 0x100000 | 0x020000 = 0x120000. Any other modifier, such as KeypadModifier, is dropped.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers) {
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= KeyCombo::kShift;
    if (modifiers & Qt::ControlModifier) flags |= KeyCombo::kCommand;
    if (modifiers & Qt::MetaModifier) flags |= KeyCombo::kControl;
    if (modifiers & Qt::AltModifier) flags |= KeyCombo::kOption;
    return flags;
}

// This is the exact inverse of modifierFlags for the four mask bits, and it ignores every other
// bit. 0x120000 gives Ctrl+Shift.
Qt::KeyboardModifiers qtModifiers(quint64 flags) {
    Qt::KeyboardModifiers modifiers;
    if (flags & KeyCombo::kShift) modifiers |= Qt::ShiftModifier;
    if (flags & KeyCombo::kCommand) modifiers |= Qt::ControlModifier;
    if (flags & KeyCombo::kControl) modifiers |= Qt::MetaModifier;
    if (flags & KeyCombo::kOption) modifiers |= Qt::AltModifier;
    return modifiers;
}

} // namespace kivo::KeyCodeTable
