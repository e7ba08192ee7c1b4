#pragma once

#include <QColor>

// Sizes and colours of the chat tab: the chat home, the session list and its
// rows, the conversation header and the message pane's own sheets.
namespace kivo::ChatStyle {

inline QColor whiteAt(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The chat home.
inline constexpr int kListWidth = 292;
inline constexpr int kHomeSeparatorWidth = 1;
inline constexpr qreal kHomeSeparatorOpacity = 0.85;

// The session list's top bar and its "+" menu.
inline constexpr int kTopBarSpacing = 10;
inline constexpr int kTopBarPadH = 12;
inline constexpr int kPlusFrame = 28;
inline constexpr int kPlusSymbolSize = 14;
inline constexpr int kMenuSymbolSize = 14;
inline constexpr qreal kPlusRing = 1.2;
inline constexpr qreal kPlusSymbolGlass = 0.9;
inline constexpr qreal kPlusFillGlass = 0.12;
inline constexpr qreal kPlusRingGlass = 0.55;
inline constexpr qreal kPlusRingPlain = 0.85; // of the tertiary text colour
inline constexpr int kTopSeparatorHeight = 1;
inline constexpr qreal kTopSeparatorGlass = 0.12;
inline constexpr qreal kTopSeparatorPlain = 0.7;
inline constexpr qreal kListBodyGlass = 0.92;
inline constexpr int kGlassAnimationMs = 350;

// The list's empty state.
inline constexpr int kEmptySpacing = 10;
inline constexpr int kEmptySymbolSize = 28;
inline constexpr int kEmptyTextSize = 13;

// The folded row.
inline constexpr int kFoldedSpacing = 6;
inline constexpr int kFoldedTraySize = 11;
inline constexpr int kFoldedTextSize = 12;
inline constexpr int kFoldedChevronSize = 10;
inline constexpr int kFoldedPadH = 14;
inline constexpr int kFoldedPadV = 10;

// A session row.
inline constexpr int kRowSpacing = 11;
inline constexpr int kRowPadH = 12;
inline constexpr int kRowPadV = 11;
inline constexpr int kAvatarSize = 44;
inline constexpr qreal kAvatarCorner = 8;
inline constexpr qreal kSelectedOpacity = 0.12; // of the accent
inline constexpr qreal kCursorInset = 2;        // the keyboard's outline inside the row
inline constexpr int kBadgeTextSize = 10;
inline constexpr int kBadgePadH = 5;
inline constexpr int kBadgePadV = 2;
inline constexpr int kBadgeOffset = 5; // right and up from the avatar's corner
inline constexpr qreal kBadgeOpacity = 0.92;
inline constexpr int kBadgeLimit = 100; // from here on "99+"
inline constexpr int kLineSpacing = 5;
inline constexpr int kNameSize = 14;
inline constexpr int kNameTimeSpacing = 8;
inline constexpr int kNameTimeGap = 4; // the flexible space's minimum
inline constexpr int kTimeSize = 11;
inline constexpr int kMarkSpacing = 4;
inline constexpr int kMarkSize = 9;
inline constexpr qreal kPinOpacity = 0.8; // of the accent
inline constexpr int kPreviewSize = 12;
inline const QColor kAvatarGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f);

// The conversation header.
inline constexpr int kHeaderSpacing = 12;
inline constexpr int kHeaderPadH = 18;
inline constexpr int kHeaderPadV = 13;
inline constexpr int kTitleSize = 16;
inline constexpr qreal kTitleGlass = 0.94;
inline constexpr int kMuteSize = 11;
inline constexpr qreal kMuteGlass = 0.45;
inline constexpr int kCallSymbolSize = 16; // the default symbol size
inline constexpr qreal kControlGlass = 0.78;
inline constexpr int kInfoFrame = 28;
inline constexpr int kInfoSymbolSize = 15;
inline constexpr int kBusySize = 16;
inline constexpr qreal kHeaderLineHeight = 0.5;
inline constexpr qreal kHeaderLineGlass = 0.12;
inline constexpr qreal kHeaderLinePlain = 0.7;
inline constexpr qreal kHeaderMaterial = 0.72; // the ultra-thin material over the panel

// The message pane.
inline constexpr int kDividerHeight = 1;

// The video player sheet.
inline constexpr int kVideoMinWidth = 640;
inline constexpr int kVideoMinHeight = 400;
inline constexpr int kVideoCloseMargin = 16;

} // namespace kivo::ChatStyle
