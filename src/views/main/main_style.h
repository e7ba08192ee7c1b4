#pragma once

#include <QColor>

// Sizes and colours of the main shell: the sidebar, its tab tiles and more
// button, the content background and the more menu.
namespace kivo::MainStyle {

inline QColor whiteAt(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
inline QColor blackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// The sidebar column.
inline constexpr int kSidebarWidth = 68;
inline constexpr int kSidebarSpacing = 4;
inline constexpr int kAvatarSize = 36;
inline constexpr qreal kAvatarCorner = 9;
inline constexpr int kAvatarTop = 8;
inline constexpr int kAvatarBottom = 10;
inline constexpr int kMoreBottom = 14;

// A tab tile and the more button.
inline constexpr int kTileSize = 38;
inline constexpr qreal kTileRadius = 10;
inline constexpr qreal kTileBorder = 1;
inline constexpr int kTileSymbolSize = 15;

// Tab tiles: selected / not selected, plain and glass.
inline constexpr qreal kTabSymbolPlain = 0.72;
inline constexpr qreal kTabSymbolGlass = 0.82;
inline constexpr qreal kTabFillSelected = 0.14;
inline constexpr qreal kTabFillSelectedGlass = 0.22;
inline constexpr qreal kTabFillPlain = 0.02;
inline constexpr qreal kTabFillGlass = 0.06;
inline constexpr qreal kTabBorderSelected = 0.35; // of the accent
inline constexpr qreal kTabBorderSelectedGlass = 0.55;
inline constexpr qreal kTabBorderGlass = 0.08;

// The more button: active / not active, plain and glass.
inline constexpr qreal kMoreFillActive = 0.14;
inline constexpr qreal kMoreFillActiveGlass = 0.22;
inline constexpr qreal kMoreFill = 0.06;
inline constexpr qreal kMoreFillGlass = 0.10;
inline constexpr qreal kMoreBorderActive = 0.35; // of the accent
inline constexpr qreal kMoreBorder = 0.10;
inline constexpr qreal kMoreBorderGlass = 0.16;
inline constexpr qreal kMoreSymbol = 0.88;

// The glass look of the sidebar: the HUD material under a dark gradient,
// with a fine light line at the right edge.
inline constexpr qreal kGlassGradientTop = 0.42;
inline constexpr qreal kGlassGradientMiddle = 0.28;
inline constexpr qreal kGlassGradientBottom = 0.38;
inline constexpr qreal kGlassEdgeWidth = 0.5;
inline constexpr qreal kGlassEdgeTop = 0.18;
inline constexpr qreal kGlassEdgeBottom = 0.04;
inline constexpr int kGlassFadeMs = 350;

// The tab content's background in the glass look.
inline constexpr qreal kContentGlassOpacity = 0.96;

// The more menu and where it sits over the window.
inline constexpr int kMenuLeft = 58;
inline constexpr int kMenuBottom = 18;
inline constexpr int kMenuWidth = 168;
inline constexpr int kMenuPadding = 6;
inline constexpr qreal kMenuRadius = 8;
inline QColor menuFill() {
    return QColor(50, 50, 50);
}
inline constexpr qreal kMenuShadowOpacity = 0.35;
inline constexpr int kMenuShadowBlur = 12;
inline constexpr int kMenuShadowY = 4;
inline constexpr int kMenuRowTextSize = 13;
inline constexpr int kMenuRowPadH = 14;
inline constexpr int kMenuRowPadV = 9;
inline constexpr qreal kMenuRowRadius = 4;
inline constexpr qreal kMenuEnterScale = 0.96;
inline constexpr int kMenuAnimationMs = 160;

} // namespace kivo::MainStyle
