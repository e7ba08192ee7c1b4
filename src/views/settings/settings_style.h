/*
 * Holds the pixel sizes, radii, opacities and colours shared by the settings sidebar, rows,
 * controls, sheets and badge. Sizes are compile-time constants and colours are small inline
 * functions. The sidebar row combines kSidebarWidth and kSidebarPadH with the kNav values to get
 * its size hint and layout.
 */
#pragma once

#include <QColor>

// Sizes and colours of the settings page, its panes and its sheets: a dark
// look of its own, unlike the light rest of the main window.
namespace kivo::SettingsStyle {

// The page.
inline constexpr int kSidebarWidth = 168;
inline constexpr int kSidebarSpacing = 2;
inline constexpr int kSidebarPadH = 10;
inline constexpr int kSidebarPadTop = 14;
inline constexpr int kSidebarPadBottom = 12;
inline constexpr int kRuleWidth = 1;
// This is the alpha of the black one-pixel rule between the sidebar and the pane.
inline constexpr qreal kRuleOpacity = 0.35; // black
inline constexpr int kDetailSpacing = 22;
inline constexpr int kDetailPadding = 28;
// The pane column stops growing at this width; any space in the scroll area beyond it stays empty.
inline constexpr int kDetailMaxWidth = 640;

// A sidebar row.
inline constexpr int kNavSymbolSize = 13;
// The symbol is centred in this wider box, so a 13 px symbol gets (18 − 13) / 2 = 2 px on its
// left, and titles line up whatever the symbol.
inline constexpr int kNavSymbolBox = 18;
inline constexpr int kNavTitleSize = 13;
inline constexpr int kNavSpacing = 10;
inline constexpr int kNavPadH = 12;
inline constexpr int kNavPadV = 8;
inline constexpr qreal kNavRadius = 6;
// This factor multiplies the text colour's alpha for unselected sidebar rows.
inline constexpr qreal kNavIdleOpacity = 0.85;

// Controls.
inline constexpr int kSectionSpacing = 8;
inline constexpr int kSectionTitleSize = 12;
inline constexpr int kSectionTitleIndent = 4;
inline constexpr qreal kCardRadius = 8;
// Equal to kRowPadH, so a divider begins where the row texts begin.
inline constexpr int kDividerIndent = 14;
inline constexpr int kRowTitleSize = 13;
inline constexpr int kRowValueSize = 12;
inline constexpr int kRowPadH = 14;
inline constexpr int kToggleRowPadV = 11;
inline constexpr int kNavRowPadV = 12;
inline constexpr int kChevronSize = 10;
inline constexpr int kFieldTitleWidth = 72;
inline constexpr int kFieldRowSpacing = 12;
inline constexpr int kSwitchWidth = 32;
inline constexpr int kSwitchHeight = 18;
inline constexpr int kButtonTextSize = 13;
inline constexpr int kButtonPadH = 14;
inline constexpr int kButtonPadV = 6;
inline constexpr int kCompactTextSize = 12;
inline constexpr int kCompactPadH = 12;
inline constexpr int kCompactPadV = 5;
inline constexpr qreal kButtonRadius = 6;

// The sheet frame.
inline constexpr int kSheetSize = 420;
inline constexpr int kSheetTitleSize = 15;
inline constexpr int kSheetHeaderPad = 16;
inline constexpr int kSheetContentPad = 20;
inline constexpr int kSheetContentSpacing = 16;

// The "NEW" badge.
inline constexpr int kBadgeTextSize = 9;
inline constexpr int kBadgePadLeading = 8;
inline constexpr int kBadgePadTrailing = 6;
inline constexpr int kBadgePadV = 3;
// The left radius is large and the right one is small, so the badge's two ends round differently.
inline constexpr qreal kBadgeLeftRadius = 10;
inline constexpr qreal kBadgeRightRadius = 3;
inline QColor badgeTop() {
    return QColor::fromRgbF(0.95f, 0.22f, 0.25f);
}
inline QColor badgeBottom() {
    return QColor::fromRgbF(0.86f, 0.12f, 0.18f);
}
inline QColor destructive() {
    // The colour is 90% opaque.
    return QColor::fromRgbF(1.0f, 0.23f, 0.19f, 0.9f);
}

// Panes and sheets.
inline constexpr int kPaneRowPadV = 10;
inline constexpr int kProfileAvatar = 44;
inline constexpr qreal kProfileAvatarCorner = 8;
inline constexpr int kProfileNameSize = 14;
inline constexpr int kSmallTextSize = 11;
inline constexpr int kSizeFieldWidth = 36;
inline constexpr int kSheetAvatar = 56;
inline constexpr qreal kSheetAvatarCorner = 10;
inline constexpr int kMiniIconSize = 28;
inline constexpr qreal kMiniIconRadius = 6;
inline constexpr int kDeviceRowPadV = 10;

} // namespace kivo::SettingsStyle
