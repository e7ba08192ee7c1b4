/*
 * Holds only constants and colour functions, with no state. The ints that the shown sheet code
 * reads are pixel lengths or pixel font sizes, and the qreals named Opacity are alpha factors from
 * 0 to 1. A trailing note such as "medium" gives the weight used with that size. PaymentStyle
 * serves the sending sheets, the waiting pane and the shared widgets, and OpenRedPacketStyle
 * serves opening. Each namespace keeps its own names, so a name such as kCardRadius has a
 * different value in each.
 */
#pragma once

#include <QColor>

// Sizes and colours of the money sheets: sending a red packet or a transfer,
// the pane that waits for the phone, and opening a red packet.
namespace kivo::PaymentStyle {

// --- Colours shared by the money sheets ---------------------------------------------
inline QColor red() {
    // Each colour function builds a new, fully opaque QColor from float channels on every call, so
    // a caller may change its alpha without affecting any other user.
    return QColor::fromRgbF(0.86f, 0.20f, 0.18f);
}
inline QColor orange() {
    return QColor::fromRgbF(0.95f, 0.55f, 0.18f);
}
inline QColor gold() {
    return QColor::fromRgbF(1.00f, 0.84f, 0.52f);
}
inline QColor sheetBackground() {
    return QColor::fromRgbF(0.97f, 0.96f, 0.95f);
}
inline QColor headerTop() {
    return QColor::fromRgbF(0.90f, 0.22f, 0.20f);
}
inline QColor headerBottom() {
    return QColor::fromRgbF(0.78f, 0.14f, 0.16f);
}
inline QColor headerIcon() {
    return QColor::fromRgbF(1.00f, 0.84f, 0.45f);
}
// When the submit button is disabled, rgba multiplies its accent alpha by this: 1.0 × 0.35 × 255
// gives 89 in the style sheet.
inline constexpr qreal kDisabledOpacity = 0.35;
inline constexpr qreal kSeparatorOpacity = 0.45;

// --- Cards --------------------------------------------------------------------------
inline constexpr int kCardRadius = 12;
inline constexpr int kCardPadding = 16;
inline constexpr int kCardsSpacing = 12;
inline constexpr int kCardsPadding = 16;
inline constexpr int kCardLabelSize = 12; // medium
inline constexpr int kNoteSize = 12;
inline constexpr int kNotePadH = 4;

// --- The waiting pane -----------------------------------------------------------------
inline constexpr int kPaneBarPadH = 16;
// This is the top and bottom margin of the pane's bar; the left and right margins come from
// kPaneBarPadH.
inline constexpr int kPaneBarPadV = 14;
// Pixel font size of the "返回" text, drawn at medium weight by plainTextButton.
inline constexpr int kPaneBackSize = 13; // medium
// This is both the size at which the chevron pixmap is drawn and the button's icon size, so the
// icon is not scaled.
inline constexpr int kPaneBackSymbolSize = 13;
inline constexpr int kPaneTitleSize = 15; // semibold
// Used twice: as the back button's fixed width and as the spacer at the bar's right end. Changing
// it moves both together, and the title stays centred.
inline constexpr int kPaneBalanceWidth = 52;
// Gap between the items of the pane's centre block.
inline constexpr int kPaneSpacing = 16;
// Margin on all four sides of the centre block.
inline constexpr int kPanePadding = 20;
// Fixed space added after the top stretch and before the spinner.
inline constexpr int kPaneTopSpace = 12;
// Side of the spinner in the waiting pane.
inline constexpr int kPaneSpinnerSize = 32;
// Pixel font sizes of the kind, amount, target and remark lines; the amount is the largest and is
// drawn semibold.
inline constexpr int kPaneKindSize = 13;
inline constexpr int kPaneAmountSize = 36; // semibold
inline constexpr int kPaneTargetSize = 13;
inline constexpr int kPaneRemarkSize = 12;
inline constexpr int kPaneStatusSize = 13; // medium
// Extra space above the status line, on top of the block's usual gap.
inline constexpr int kPaneStatusExtraTop = 8;
// Pixel font size of the fixed hint line.
inline constexpr int kPaneHintSize = 12;
inline constexpr int kPaneErrorSize = 12;
// Line cap for the pane's error line and for the form's error line (in showFlow). A six-line
// server message shows its first four lines and then "…".
inline constexpr int kPaneErrorMaxLines = 4;
inline constexpr int kPaneCancelSize = 13; // medium
// Space under "取消支付"; it is added only when the pane has that button.
inline constexpr int kPaneCancelBottom = 18;

// --- The submit buttons ---------------------------------------------------------------
inline constexpr int kSubmitRadius = 8;
// Top and bottom margin of the submit button's row, counted twice in its minimum height.
inline constexpr int kSubmitPadV = 11;
// With padding 11, the submit button's minimum height is 14 + 2 × 11 + 6 = 42 px.
inline constexpr int kSubmitTextSize = 14; // semibold
// Side of the spinner shown beside the busy label; it is drawn white.
inline constexpr int kSubmitSpinnerSize = 14;
// Gap between the spinner and the label; the spinner is hidden while the button is idle.
inline constexpr int kSubmitSpacing = 6;

// --- Send red packet ------------------------------------------------------------------
inline constexpr int kRedPacketWidth = 400;
inline constexpr int kRedPacketGroupHeight = 480;
inline constexpr int kRedPacketPrivateHeight = 420;
inline constexpr int kRedHeaderHeight = 108;
inline constexpr int kRedHeaderPadding = 18;
inline constexpr int kRedHeaderSpacing = 12;
inline constexpr int kRedIconTile = 48;
inline constexpr int kRedIconTileRadius = 12;
inline constexpr qreal kRedIconTileOpacity = 0.16;
inline constexpr int kRedIconSize = 22;
inline constexpr int kRedTitleSize = 18; // semibold
inline constexpr int kRedSubtitleSize = 12;
inline constexpr qreal kRedSubtitleOpacity = 0.78;
inline constexpr int kRedTitleSpacing = 4;
inline constexpr int kRedCloseInset = 14;
inline constexpr int kRedCloseFrame = 26;
inline constexpr int kRedCloseSymbolSize = 11;
inline constexpr qreal kRedCloseFillOpacity = 0.18;
inline constexpr qreal kRedCloseSymbolOpacity = 0.90;
inline constexpr int kAmountCardSpacing = 10;
inline constexpr int kYuanSignSize = 28;    // semibold
inline constexpr int kAmountFieldSize = 36; // semibold
inline constexpr int kAmountRowSpacing = 6;
inline constexpr int kGroupRowPadV = 14;
inline constexpr int kGroupRowSpacing = 10;
inline constexpr int kCountLabelSize = 13;
inline constexpr int kCountFieldSize = 15; // medium
inline constexpr int kCountFieldWidth = 72;
inline constexpr int kLuckyRowPadV = 12;
inline constexpr int kLuckyTitleSize = 13;
inline constexpr int kLuckyCaptionSize = 11;
inline constexpr int kRemarkCardSpacing = 8;
inline constexpr int kRemarkFieldSize = 14;
inline constexpr int kFooterPadH = 16;
inline constexpr int kFooterPadV = 14;
inline constexpr int kFooterSpacing = 10;
inline constexpr qreal kFooterOpacity = 0.92;
inline constexpr int kCancelTextSize = 13; // medium
inline constexpr int kCancelPadH = 16;
inline constexpr int kCancelPadV = 9;
inline constexpr qreal kCancelFillOpacity = 0.05;

// --- Send transfer --------------------------------------------------------------------
inline constexpr int kTransferWidth = 400;
inline constexpr int kTransferHeight = 400;
inline constexpr int kTransferHeaderPadding = 16;
inline constexpr int kTransferTitleSize = 16; // semibold
inline constexpr int kTransferCloseFrame = 24;
inline constexpr int kTransferCloseSymbolSize = 11;
inline constexpr qreal kTransferCloseFillOpacity = 0.06;
inline constexpr int kTransferYuanSize = 22;   // semibold
inline constexpr int kTransferAmountSize = 28; // semibold
inline constexpr int kTransferButtonPadding = 16;

} // namespace kivo::PaymentStyle

// --- Open red packet ------------------------------------------------------------------
namespace kivo::OpenRedPacketStyle {

inline QColor backdropTop() {
    return QColor::fromRgbF(0.12f, 0.05f, 0.05f);
}
inline QColor backdropMiddle() {
    return QColor::fromRgbF(0.22f, 0.08f, 0.08f);
}
inline QColor backdropBottom() {
    return QColor::fromRgbF(0.10f, 0.04f, 0.04f);
}
inline QColor glow() {
    // Unlike the other colour functions, this one carries its own alpha of 0.35 instead of being
    // opaque.
    return QColor::fromRgbF(0.78f, 0.14f, 0.16f, 0.35f);
}
inline QColor cardLight() {
    return QColor::fromRgbF(0.92f, 0.24f, 0.22f);
}
inline QColor cardMiddle() {
    return QColor::fromRgbF(0.78f, 0.14f, 0.16f);
}
inline QColor cardDark() {
    return QColor::fromRgbF(0.55f, 0.08f, 0.10f);
}
inline QColor coinLight() {
    return QColor::fromRgbF(1.00f, 0.90f, 0.58f);
}
inline QColor coinMiddle() {
    return QColor::fromRgbF(0.92f, 0.72f, 0.32f);
}
inline QColor coinDark() {
    return QColor::fromRgbF(0.78f, 0.55f, 0.18f);
}
inline QColor coinGlyph() {
    return QColor::fromRgbF(0.55f, 0.16f, 0.12f);
}
inline QColor bestLuckText() {
    return QColor::fromRgbF(0.78f, 0.48f, 0.12f);
}
inline QColor bestLuckFill() {
    return QColor::fromRgbF(1.00f, 0.92f, 0.72f);
}

// The sheet's frame: the envelope, and the claim detail.
inline constexpr int kEnvelopeWidth = 380;
inline constexpr int kEnvelopeHeight = 540;
inline constexpr int kDetailWidth = 420;
inline constexpr int kDetailHeight = 620;
inline constexpr int kFrameSpringMs = 420;
inline constexpr qreal kSpringOvershoot = 0.6;
inline constexpr int kGlowSize = 280;
inline constexpr int kGlowRise = 20;

// The envelope card.
inline constexpr int kCardWidth = 300;
inline constexpr int kCardHeight = 420;
// This is OpenRedPacketStyle's card radius, separate from PaymentStyle::kCardRadius (12); write
// the namespace out where both are visible.
inline constexpr int kCardRadius = 22;
inline constexpr int kCardStackSpacing = 18;
inline constexpr int kCardStackPadV = 24;
inline constexpr int kCardAppearMs = 480;
inline constexpr int kCardAppearOffset = 18;
inline constexpr int kGlossHeight = 120;
inline constexpr qreal kRimWidth = 1.2;
inline constexpr int kBadgeSize = 11; // medium
inline constexpr int kBadgePadH = 10;
inline constexpr int kBadgePadV = 5;
inline constexpr int kBadgeInsetH = 16;
inline constexpr int kBadgeInsetTop = 14;
inline constexpr int kSenderAvatar = 56;
inline constexpr int kSenderAvatarTop = 8;
inline constexpr int kTitleSize = 14; // medium
inline constexpr int kTitleTop = 12;
inline constexpr int kContentTop = 22;
inline constexpr int kContentInset = 24;
inline constexpr int kFooterSize = 11;
inline constexpr int kFooterBottom = 18;
inline constexpr int kCloseFrame = 32;
inline constexpr int kCloseSymbolSize = 12;
inline constexpr qreal kCloseFillOpacity = 0.14;
inline constexpr qreal kCloseSymbolOpacity = 0.85;

// The phases' contents.
inline constexpr int kSealedBlessingSize = 20; // semibold, at most 3 lines
inline constexpr int kSealedSpacing = 28;
inline constexpr int kOwnNoteSize = 12;
inline constexpr int kCoinSize = 88;
inline constexpr int kCoinGlyphSize = 34;
inline constexpr int kCoinSpinMs = 550;
inline constexpr qreal kCoinPressedScale = 0.92;
inline constexpr int kOpenedBlessingSize = 15; // at most 2 lines
inline constexpr int kOpenedSpacing = 10;
inline constexpr int kYuanSize = 22;
inline constexpr int kAmountSize = 48; // bold
inline constexpr int kAmountAppearMs = 450;
inline constexpr int kStoredSize = 12;
inline constexpr int kStatusSymbolSize = 36;
inline constexpr int kStatusTextSize = 17; // semibold
inline constexpr int kStatusBlessingSize = 13;
inline constexpr int kStatusSpacing = 16;
inline constexpr int kEntrySize = 13; // medium
inline constexpr int kEntryChevronSize = 10;
inline constexpr int kLoadingTop = 36;
inline constexpr int kSpinnerSize = 22;

// The claim detail.
inline constexpr int kDetailHeaderHeight = 168;
inline constexpr int kDetailBackSize = 12;
inline constexpr int kDetailCloseFrame = 26;
inline constexpr int kDetailCloseSymbolSize = 11;
inline constexpr int kDetailAvatar = 48;
inline constexpr int kDetailTitleSize = 15;    // semibold
inline constexpr int kDetailBlessingSize = 13; // at most 2 lines
inline constexpr int kDetailErrorSize = 12;
inline constexpr int kDetailPadding = 16;
inline constexpr int kSummaryKindSize = 13; // semibold
inline constexpr int kSummaryTextSize = 12;
inline constexpr int kSummaryTotalSize = 18; // bold
inline constexpr int kSummaryCaptionSize = 11;
inline constexpr int kClaimsRadius = 14;
inline constexpr int kEmptySymbolSize = 28;
inline constexpr int kEmptyTextSize = 13;
inline constexpr int kBottomButtonSize = 13;

// One claim row: uniform height, painted.
inline constexpr int kRowHeight = 60;
inline constexpr int kRowPadH = 14;
inline constexpr int kRowAvatar = 40;
inline constexpr int kRowAvatarRadius = 8;
inline constexpr int kRowNameSize = 14; // medium
inline constexpr int kRowTimeSize = 11;
inline constexpr int kRowAmountSize = 15; // semibold
inline constexpr int kRowBadgeSize = 10;  // semibold
inline constexpr int kRowSeparatorIndent = 70;
inline constexpr int kRowGap = 8;

} // namespace kivo::OpenRedPacketStyle
