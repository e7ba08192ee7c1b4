#pragma once

#include <QColor>

// Sizes and colours of the money sheets: sending a red packet or a transfer,
// the pane that waits for the phone, and opening a red packet.
namespace kivo::PaymentStyle {

// --- Colours shared by the money sheets ---------------------------------------------
inline QColor red() {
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
inline constexpr int kPaneBarPadV = 14;
inline constexpr int kPaneBackSize = 13; // medium
inline constexpr int kPaneBackSymbolSize = 13;
inline constexpr int kPaneTitleSize = 15; // semibold
inline constexpr int kPaneBalanceWidth = 52;
inline constexpr int kPaneSpacing = 16;
inline constexpr int kPanePadding = 20;
inline constexpr int kPaneTopSpace = 12;
inline constexpr int kPaneSpinnerSize = 32;
inline constexpr int kPaneKindSize = 13;
inline constexpr int kPaneAmountSize = 36; // semibold
inline constexpr int kPaneTargetSize = 13;
inline constexpr int kPaneRemarkSize = 12;
inline constexpr int kPaneStatusSize = 13; // medium
inline constexpr int kPaneStatusExtraTop = 8;
inline constexpr int kPaneHintSize = 12;
inline constexpr int kPaneErrorSize = 12;
inline constexpr int kPaneErrorMaxLines = 4;
inline constexpr int kPaneCancelSize = 13; // medium
inline constexpr int kPaneCancelBottom = 18;

// --- The submit buttons ---------------------------------------------------------------
inline constexpr int kSubmitRadius = 8;
inline constexpr int kSubmitPadV = 11;
inline constexpr int kSubmitTextSize = 14; // semibold
inline constexpr int kSubmitSpinnerSize = 14;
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
