#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

namespace kivo {

// The palette of the interface: every colour a view uses comes from here.
// Each colour is made once, on first use, in sRGB.
namespace Theme {

const QColor& primary();     // 5, 173, 138: the accent green, the tint of everything
const QColor& primaryDark(); // 4, 148, 118
const QColor& bubbleMine();  // 168, 226, 214
const QColor& bubbleOther(); // white
const QColor& bg();          // 246, 246, 247: window background
const QColor& sidebar();     // 40, 40, 42
const QColor& panel();       // 236, 236, 238: list panels
const QColor& chatBg();      // 237, 237, 239: conversation and empty panes
const QColor& separator();
const QColor& text();
const QColor& textSecondary();
const QColor& textTertiary();
const QColor& fieldFill();
const QColor& settingsSidebar();
const QColor& settingsContent();
const QColor& settingsCard();
const QColor& settingsButton();
const QColor& settingsText();      // white at 92 %
const QColor& settingsSecondary(); // white at 45 %
const QColor& settingsDivider();   // white at 8 %

// The application palette built from the colours above.
QPalette palette();
// The application style sheet: what the palette alone cannot reach.
QString styleSheet();
// Installs both on the application over a style that draws alike colours
// with one palette (SharedPaletteStyle), the accent caret on every text
// input and the outline of the button the keyboard has reached.
void apply(QApplication& app);

} // namespace Theme

} // namespace kivo
