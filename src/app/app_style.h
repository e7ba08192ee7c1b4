#pragma once

#include <QColor>

// Sizes and colours of the application shell: the start-up spinner and the
// lock screen.
namespace kivo::AppStyle {

// The start-up screen: a spinner above the name.
inline constexpr int kBootSpacing = 16;
inline constexpr int kBootTitleSize = 28;
inline constexpr int kBootSpinnerSize = 32;

// Screen changes (the lock screen in and out).
inline constexpr int kScreenAnimationMs = 200;

// The lock screen.
inline QColor lockBackground() {
    return QColor::fromRgbF(0.08f, 0.08f, 0.09f);
}
inline constexpr int kLockSpacing = 20;
inline constexpr int kLockSymbolSize = 40;
inline constexpr qreal kLockSymbolOpacity = 0.92;
inline constexpr int kLockTitleSize = 24;
inline constexpr int kLockStatusSize = 14;
inline constexpr qreal kLockStatusOpacity = 0.55;
inline constexpr int kLockSpinnerSize = 16;
inline constexpr qreal kLockSpinnerOpacity = 0.7;
inline constexpr int kLockSpinnerTop = 4;
inline constexpr int kLockButtonTop = 8;
inline constexpr int kLockButtonTextSize = 14;
inline constexpr int kLockButtonMinWidth = 160;
inline constexpr int kLockButtonPadH = 14;
inline constexpr int kLockButtonPadV = 6;
inline constexpr int kLockButtonRadius = 6;
inline constexpr int kLockHintSize = 11;
inline constexpr qreal kLockHintOpacity = 0.35;

} // namespace kivo::AppStyle
