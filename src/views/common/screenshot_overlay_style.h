#pragma once

#include <QColor>

// Colours of the screenshot selection overlay.
namespace kivo::ScreenshotOverlayStyle {

inline const QColor kShade = QColor(0, 0, 0, 110);
inline const QColor kSelectionBorder = QColor(5, 173, 138); // the accent colour
inline constexpr int kSelectionBorderWidth = 2;
inline constexpr int kMinimumSelection = 2; // smaller drags are taken as a click

} // namespace kivo::ScreenshotOverlayStyle
