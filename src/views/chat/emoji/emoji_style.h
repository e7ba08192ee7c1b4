/*
 * Holds the emoji panel's layout constants as inline constexpr values, grouped in one namespace
 * per screen, plus two colour helpers. Widgets and delegates name these values directly, so
 * changing one changes every place that uses it.
 */
#pragma once

#include <QColor>

// Sizes and colours of the emoji panel (its tabs, the emoji and sticker
// grids, "mine" and the sticker store) and of the favourites sheet.
namespace kivo::EmojiStyle {

// Builds a grey whose three channels all equal `white` in 0 to 1, opaque by default. For example,
// greyAt(0.97) is the panel background and greyAt(0.93) the tab bar.
inline QColor greyAt(qreal white, qreal opacity = 1.0) {
    return QColor::fromRgbF(float(white), float(white), float(white), float(opacity));
}
// The system grey of the thumbnail placeholder, at 15 %.
inline QColor placeholderFill() {
    return QColor::fromRgbF(0.56f, 0.56f, 0.58f, 0.15f);
}

namespace Panel {
// The panel fixes its own height to this value.
inline constexpr int kHeight = 280;
inline constexpr qreal kBackground = 0.97;
inline constexpr qreal kTabBarBackground = 0.93;
// Used as the pixel size of the tab titles.
inline constexpr int kTabTitleSize = 13;
// Vertical padding in px above and below each tab title.
inline constexpr int kTabPadV = 10;
inline constexpr int kCloseWidth = 44;
inline constexpr int kCloseSymbolSize = 18;
} // namespace Panel

// The emoji grid and every sticker grid share the columns.
namespace Grid {
inline constexpr int kMinColumn = 44;
inline constexpr int kColumnSpacing = 8;
inline constexpr int kRowSpacing = 8;
inline constexpr int kInset = 12;
inline constexpr int kEmojiCell = 44;
inline constexpr int kGlyphSize = 28;
// Sticker tiles are 52 square, and sticker grids also use 52 as the cell height, so rows carry no
// extra height.
inline constexpr int kTile = 52;
inline constexpr qreal kTileRadius = 6;
} // namespace Grid

namespace Mine {
inline constexpr int kStackSpacing = 12;
inline constexpr int kStackInsetV = 8;
inline constexpr int kHeadingSize = 12;
inline constexpr int kInsetH = 12;
// Halved as item spacing in the installed row, so 10 gives 5 on each side of a card.
inline constexpr int kCardSpacing = 10;
inline constexpr int kCardCover = 52;
inline constexpr qreal kCardRadius = 8;
inline constexpr int kCardNameSize = 10;
inline constexpr int kCardWidth = 56;
inline constexpr int kCardStackSpacing = 4;
inline constexpr int kHintSize = 13;
inline constexpr int kHintTop = 40;
inline constexpr int kHeaderInsetV = 8;
} // namespace Mine

namespace Store {
inline constexpr int kSearchInset = 8;
inline constexpr qreal kSearchRadius = 8;
inline constexpr int kSearchMarginH = 12;
inline constexpr int kSearchTop = 8;
inline constexpr int kSearchSymbolSize = 13;
inline constexpr int kEmptyTop = 40;
inline constexpr int kSpinnerSize = 20;
inline constexpr int kMinColumn = 90;
inline constexpr int kGridSpacing = 12;
inline constexpr int kGridInset = 12;
inline constexpr int kCover = 72;
inline constexpr qreal kCoverRadius = 10;
inline constexpr int kCardStackSpacing = 6;
inline constexpr int kNameSize = 11;
inline constexpr int kBadgeSize = 9;
inline constexpr int kBadgePadH = 4;
inline constexpr int kBadgePadV = 2;
inline constexpr qreal kBadgeRadius = 4;
inline constexpr int kBadgeInset = 4;
inline constexpr int kHeaderPadH = 12;
inline constexpr int kHeaderPadV = 8;
inline constexpr int kTitleSize = 13;
} // namespace Store

namespace Favourites {
inline constexpr int kWidth = 420;
inline constexpr int kHeight = 480;
inline constexpr int kMargin = 16;
inline constexpr int kHeadlineSize = 15;
inline constexpr int kThumb = 40;
inline constexpr qreal kThumbRadius = 4;
inline constexpr int kRowPadV = 8;
inline constexpr int kRowSpacing = 8;
inline constexpr int kLineSpacing = 4;
inline constexpr int kTitleSize = 13;
inline constexpr int kCaptionSize = 11;
inline constexpr int kTitleLines = 2;
// An opaque red given as 0–255 channels, unlike the float helpers above.
inline constexpr QColor kErrorRed{220, 51, 46};
} // namespace Favourites

} // namespace kivo::EmojiStyle
