/*
 * Fixed sizes for the group read-users sheet, grouped by the part they style. Most values are
 * pixels; the qreal opacities run from 0 to 1, and kTabAnimationMs is a duration in milliseconds.
 * The grid delegate reads the grid values: its cells are max(kAvatarSize, kNickMaxWidth) wide, and
 * it stacks the avatar, kCellSpacing and one nick line at kNickSize.
 */
#pragma once

#include <QColor>

// Sizes and colours of the group read-users sheet.
namespace kivo::ReadUsersStyle {

// The sheet's fixed outer size.
inline constexpr int kWidth = 380;
inline constexpr int kHeight = 460;

// The header.
inline constexpr int kHeaderSpacing = 10;
inline constexpr int kHeaderPadH = 16;
inline constexpr int kHeaderPadV = 14;
inline constexpr int kTitleSize = 15;
inline constexpr int kCloseSymbolSize = 11;
inline constexpr int kCloseFrame = 24;
inline constexpr qreal kCloseFillOpacity = 0.06;

// The tab bar.
inline constexpr int kTabPadH = 16;
inline constexpr int kTabPadBottom = 10;
inline constexpr int kTabStackSpacing = 8;
inline constexpr int kTabRowSpacing = 4;
inline constexpr int kTabTitleSize = 13;
inline constexpr int kTabCountSize = 12;
inline constexpr int kUnderlineHeight = 2;
inline constexpr int kUnderlineInset = 10;
// Length of the tab switch animation, in milliseconds.
inline constexpr int kTabAnimationMs = 150;
inline constexpr qreal kSeparatorOpacity = 0.55;

// The error and empty views.
inline constexpr int kErrorSpacing = 14;
inline constexpr int kErrorSymbolSize = 28;
inline constexpr int kErrorTextSize = 13;
inline constexpr int kErrorPadH = 28;
inline constexpr int kEmptySpacing = 10;
inline constexpr int kEmptySymbolSize = 26;
inline constexpr int kEmptyTextSize = 13;
inline constexpr int kSpinnerSize = 20;

// The grid.
inline constexpr int kColumns = 5;
inline constexpr int kColumnSpacing = 12;
inline constexpr int kRowSpacing = 16;
inline constexpr int kGridPadH = 18;
inline constexpr int kGridPadV = 16;
inline constexpr int kCellSpacing = 6;
// Cells are 56 pixels wide, because kNickMaxWidth is larger than the 48-pixel avatar, which is
// centred in each cell.
inline constexpr int kAvatarSize = 48;
// The corner radius is a qreal because it goes straight to QPainterPath::addRoundedRect.
inline constexpr qreal kAvatarCorner = 6;
inline constexpr int kNickSize = 11;
inline constexpr int kNickMaxWidth = 56;

} // namespace kivo::ReadUsersStyle
