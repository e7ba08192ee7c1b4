/*
 * Constants and colour helpers shared by the mini-program tab, its icon grid, the runtime window
 * and the painted phone and capsule. Sizes are in points, and the phone's values are scaled as a
 * whole by the frame's scale. Colours are built from fractional channels through rgbF. An opacity
 * stored on its own is the alpha applied to the colour named in the comment beside it.
 */
#pragma once

#include <QColor>
#include <QSize>
#include <QSizeF>

// Sizes, colours and fonts of the mini-program tab and the runtime window.
namespace kivo::MiniProgramsStyle {

// Takes channels in the 0 to 1 range, and alpha defaults to 1, an opaque colour. The qreal
// arguments are narrowed to float for QColor::fromRgbF.
inline QColor rgbF(qreal r, qreal g, qreal b, qreal a = 1) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// The tab: header, sections and the empty state.
namespace Tab {
inline constexpr int kHeaderInset = 16;
// The title size is in pixels, since the view passes FontSizeUnit::pixel. The section title, empty
// text and hint sizes are passed as pixels too.
inline constexpr int kTitleSize = 20;
inline constexpr int kRefreshSymbolSize = 15;
inline constexpr int kRefreshButtonSize = 26;
inline constexpr int kSpinnerSize = 16;
inline constexpr int kContentInset = 16;
inline constexpr int kSectionSpacing = 20;
inline constexpr int kSectionTitleSize = 13;
inline constexpr int kSectionTitleGap = 10;
inline constexpr int kEmptySpacing = 12;
inline constexpr int kEmptySymbolSize = 40;
inline constexpr int kEmptyTextSize = 13;
inline constexpr int kEmptyHintSize = 12;
} // namespace Tab

// The icon grid and its cells.
namespace Grid {
// This is the lower bound for a column's width. The grid fills its width with as many columns of
// at least this width as fit.
inline constexpr int kMinColumnWidth = 88;
inline constexpr int kColumnSpacing = 16;
inline constexpr int kRowSpacing = 18;
inline constexpr int kCellSpacing = 8;
inline constexpr int kIconSize = 56;
inline constexpr qreal kIconRadius = 14;
inline constexpr qreal kIconFillOpacity = 0.12; // grey
inline constexpr qreal kPlaceholderOpacity = 0.7;
inline constexpr int kPlaceholderSymbolSize = 28;
inline constexpr int kNameWidth = 80;
inline constexpr int kNameSize = 12;
inline constexpr int kNameLines = 2;
inline constexpr int kSpinnerSize = 18;
inline constexpr qreal kHoverOpacity = 0.06;
inline constexpr qreal kFocusOpacity = 0.35; // of the accent
} // namespace Grid

// The runtime window around the phone.
namespace Runtime {
inline QColor backdrop() {
    return rgbF(0.12, 0.12, 0.13);
}
// The margin is subtracted from both the window's height and its width before the phone is fitted.
// In a 560 by 960 area, the height gives (960 − 48) / 900 ≈ 1.01, so the scale is capped at 1. An
// area 820 points tall gives about 0.86.
inline constexpr int kMargin = 48;
inline constexpr int kMinWidth = 480;
inline constexpr int kIdealWidth = 560;
inline constexpr int kMinHeight = 820;
inline constexpr int kIdealHeight = 960;
} // namespace Runtime

// The painted phone.
namespace Phone {
// The frame is 20 points wider than the body, which leaves room for the side buttons. Both share
// the 900-point height. The 402 by 874 screen is centred in them, which leaves a 13-point bezel on
// every side.
inline constexpr QSizeF kFrame{448, 900};
inline constexpr QSizeF kBody{428, 900};
inline constexpr qreal kBodyRadius = 58;
inline constexpr QSize kScreen{402, 874};
inline constexpr qreal kScreenRadius = 47;
inline constexpr qreal kBorderWidth = 1.2;
// This is the total strength of the shadow, split evenly over its rings. The radius is how far the
// outermost ring grows past the body, and kShadowY moves the shadow down; both are given before
// scaling.
inline constexpr qreal kShadowOpacity = 0.45;
inline constexpr qreal kShadowRadius = 28;
inline constexpr qreal kShadowY = 16;
inline QColor bodyTop() {
    return rgbF(0.42, 0.42, 0.43);
}
inline QColor bodyMiddle() {
    return rgbF(0.28, 0.28, 0.29);
}
inline QColor bodyBottom() {
    return rgbF(0.18, 0.18, 0.19);
}
// These are the alphas of the border's diagonal gradient stops at 0, 0.5 and 1, running from the
// top-left corner to the bottom-right corner.
inline constexpr qreal kBorderTop = 0.35;    // white
inline constexpr qreal kBorderMiddle = 0.08; // white
inline constexpr qreal kBorderBottom = 0.4;  // black
inline QColor sideButton() {
    return rgbF(0.22, 0.22, 0.23);
}
inline constexpr qreal kSideButtonWidth = 3;
inline constexpr qreal kSideButtonRadius = 2;
// The island and its lens and sensor.
inline constexpr QSizeF kIsland{126, 37};
inline constexpr qreal kIslandTop = 11;
inline constexpr qreal kIslandInset = 14;
inline constexpr qreal kLensSize = 10;
inline constexpr QSizeF kSensor{48, 12};
inline QColor lens() {
    return rgbF(0.12, 0.14, 0.18);
}
inline QColor sensor() {
    return rgbF(0.15, 0.16, 0.20);
}
inline constexpr QSizeF kHomeIndicator{134, 5};
inline constexpr qreal kHomeIndicatorBottom = 8;
inline constexpr qreal kHomeIndicatorOpacity = 0.35;
} // namespace Phone

// The capsule of more, minimise and close over the screen's top right.
namespace Capsule {
inline constexpr int kTop = 60;
inline constexpr int kRight = 12;
inline constexpr int kHeight = 30;
inline constexpr int kMoreWidth = 40;
inline constexpr int kMinimiseWidth = 36;
inline constexpr int kCloseWidth = 40;
inline constexpr qreal kDividerWidth = 0.8;
inline constexpr qreal kDividerHeight = 16;
inline constexpr qreal kDividerOpacity = 0.12;
inline constexpr qreal kFillOpacity = 0.92; // white
inline constexpr qreal kBorderWidth = 0.8;
inline constexpr qreal kBorderOpacity = 0.12;
inline constexpr qreal kShadowOpacity = 0.06;
inline constexpr qreal kShadowRadius = 2;
inline constexpr qreal kShadowY = 1;
inline constexpr int kSymbolSize = 13;
inline QColor symbol() {
    return rgbF(0.15, 0.15, 0.15);
}
inline constexpr qreal kRingSize = 15;
inline constexpr qreal kRingStroke = 1.6;
inline constexpr qreal kDotSize = 4.5;
} // namespace Capsule

} // namespace kivo::MiniProgramsStyle
