#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

// Sizes and colours of the in-app message banner, in top-left coordinates.
namespace kivo::RoundedDesktopBannerStyle {

inline constexpr QSize kPanelSize{360, 72};
inline constexpr int kScreenInset = 16; // from the top-right corner of the screen
inline constexpr QRect kFallbackScreen{0, 0, 800, 600};
inline constexpr int kHideAfterMs = 4200;

inline constexpr qreal kCardRadius = 14;
inline const QColor kCardColor = QColor::fromRgbF(0.16f, 0.16f, 0.16f, 0.92f);

inline constexpr QRect kIconRect{14, 16, 40, 40};
inline constexpr qreal kIconRadius = 10;
inline constexpr int kIconSourceSide = 80;
inline constexpr qreal kIconSourceRadius = 20;

inline constexpr QRect kTitleRect{64, 16, 282, 18};
inline constexpr int kTitleFontPx = 13;
inline const QColor kTitleColor = QColor(255, 255, 255);

inline constexpr QRect kBodyRect{64, 36, 282, 18};
inline constexpr int kBodyFontPx = 12;
inline const QColor kBodyColor = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.85f);

} // namespace kivo::RoundedDesktopBannerStyle
