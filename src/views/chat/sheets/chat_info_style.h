/*
 * Holds the pixel sizes, spacings, radii and opacities for the chat information sheet, the history
 * search, the remark editor and the location share sheet, plus small functions that return their
 * colours. Everything is inline, so each file that includes this one sees the same values without
 * a separate definition.
 */
#pragma once

#include <QColor>

// Sizes and colours of the chat information sheet and what it opens: the
// history search, the remark editor, and the location share sheet.
namespace kivo::ChatInfoStyle {

// Builds black with `opacity` as its alpha, converted to float; for example 0.6 gives black at 60
// percent alpha.
inline QColor blackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// The information sheet.
inline constexpr int kSheetWidth = 380;
inline constexpr int kSheetHeight = 560;
inline constexpr int kInfoHeaderPadH = 16;
inline constexpr int kInfoHeaderPadV = 14;
inline constexpr int kSheetTitleSize = 15; // semibold
// Opacities here lie between 0 and 1, the range that QColor::fromRgbF, as used by blackAt, accepts
// for alpha.
inline constexpr qreal kDividerOpacity = 0.6;
inline constexpr int kBodySpacing = 14;
inline constexpr int kBodyPadding = 16;
inline constexpr qreal kCardRadius = 12;
inline constexpr qreal kCardBorderOpacity = 0.04;
inline constexpr int kMembersPadding = 14;
inline constexpr int kMembersSpacing = 16;
inline constexpr int kMemberCellSpacing = 8;
// The avatar (52) is narrower than the cell (64), leaving 12 pixels of cell width beside it.
inline constexpr int kCellAvatar = 52;
inline constexpr qreal kCellCorner = 10;
inline constexpr int kCellTitleSize = 12;
inline constexpr int kCellWidth = 64;
// A faint fill (0.03) and a stronger dash (0.7) with a 1.2-pixel stroke width.
inline constexpr qreal kAddFillOpacity = 0.03;
inline constexpr qreal kAddDashOpacity = 0.7;
inline constexpr qreal kAddDashWidth = 1.2;
inline constexpr int kAddSymbolSize = 20;
inline constexpr int kNavSpacing = 10;
inline constexpr int kNavSymbolSize = 13;
inline constexpr int kNavSymbolFrame = 18;
inline constexpr int kNavTitleSize = 14;
inline constexpr int kNavChevronSize = 11;
inline constexpr int kNavPadH = 14;
inline constexpr int kNavPadV = 13;
inline constexpr qreal kRowDividerOpacity = 0.55;
inline constexpr int kRowDividerInset = 14;
inline constexpr int kToggleTitleSize = 14;
// One pixel smaller than the toggle title, 13 against 14.
inline constexpr int kIndentedTitleSize = 13;
inline constexpr int kIndentedInset = 8;
inline constexpr int kTogglePadH = 14;
inline constexpr int kTogglePadV = 10;
inline constexpr int kClearSize = 14; // medium
inline constexpr int kClearPadV = 14;
// Given as RGB fractions; fromRgbF leaves alpha at 1, so the colour is fully opaque.
inline QColor clearColour() {
    return QColor::fromRgbF(0.9f, 0.28f, 0.26f);
}

// The history search sheet.
inline constexpr int kSearchWidth = 420;
inline constexpr int kSearchHeight = 520;
inline constexpr int kSearchHeaderPad = 16;
inline constexpr int kSearchFieldSpacing = 8;
inline constexpr int kSearchFieldPad = 10;
inline constexpr qreal kSearchFieldRadius = 8;
inline constexpr qreal kSearchFieldOpacity = 0.05;
inline constexpr int kSearchFieldMargin = 16;
inline constexpr int kSearchHintSize = 12;
inline constexpr int kSearchEmptySize = 13;
inline constexpr int kHitSpacing = 4;
inline constexpr int kHitPadV = 4;
inline constexpr int kHitPadH = 16;
inline constexpr int kHitSenderSize = 12; // semibold
inline constexpr int kHitTimeSize = 10;
inline constexpr int kHitTextSize = 13;
// A line count, not a height in pixels.
inline constexpr int kHitTextLines = 3;

// The remark editor.
inline constexpr int kRemarkWidth = 320;
inline constexpr int kRemarkPadding = 20;
inline constexpr int kRemarkSpacing = 14;
inline constexpr int kRemarkCurrentSize = 12;

// The location share sheet.
inline constexpr int kLocationWidth = 420;
inline constexpr int kLocationPadding = 20;
inline constexpr int kLocationSpacing = 14;
inline constexpr int kLocationHeadlineSize = 13; // semibold
inline constexpr int kLocationErrorSize = 12;
inline constexpr int kLocationButtonSize = 12; // medium
inline constexpr int kLocationButtonSpacing = 12;
inline constexpr int kLocationCoordinateSize = 12;
inline constexpr int kLocationAddressSize = 13;
inline constexpr int kManualSpacing = 8;
inline constexpr int kManualHintSize = 11;
// A named Qt colour, unlike clearColour's fractional RGB.
inline QColor locationErrorColour() {
    return QColor(Qt::red);
}

} // namespace kivo::ChatInfoStyle
