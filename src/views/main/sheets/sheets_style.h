/*
 * Holds the fixed pixel sizes, paddings and spacings the more menu's three sheets use, with the
 * shared values first and then one group per sheet. Every value is inline constexpr, and the one
 * colour is an inline function, so every file that includes this header sees the same numbers
 * without a separate definition.
 */
#pragma once

#include <QColor>

// Sizes and colours of the more menu's sheets: chat files, chat history
// management and feedback.
namespace kivo::SheetsStyle {

// Shared by the three sheets.
inline constexpr int kTitleSize = 15;
inline constexpr int kFooterSize = 11;
inline constexpr int kSectionSpacing = 18;
inline constexpr int kFormPadding = 16;
inline constexpr int kRowPadV = 6;
inline constexpr int kSectionHeaderSize = 12;
// Returns a new QColor on each call at full opacity, so a caller that changes its alpha changes
// only its own copy.
inline QColor destructive() {
    return QColor(224, 62, 62);
}

// Chat files.
inline constexpr int kFilesMinWidth = 560;
inline constexpr int kFilesMinHeight = 420;
inline constexpr int kFilesHeaderPadH = 16;
inline constexpr int kFilesHeaderPadV = 12;
inline constexpr int kPickerPadH = 16;
inline constexpr int kPickerPadV = 10;
inline constexpr int kRowSpacing = 10;
inline constexpr int kRowInnerPadV = 2;
inline constexpr int kRowPadH = 12;
inline constexpr int kRowIconFrame = 22;
inline constexpr int kRowIconSize = 16;
inline constexpr int kRowTextSpacing = 2;
inline constexpr int kRowNameSize = 13;
inline constexpr int kRowDetailSize = 11;
inline constexpr int kListInset = 10;
// The radius and the selection opacity are qreal, unlike the integer pixel sizes, so fractional
// values stay exact when they reach the painter.
inline constexpr qreal kRowRadius = 6;
inline constexpr qreal kRowSelectedOpacity = 0.14; // of the accent
inline constexpr int kEmptySpacing = 10;
inline constexpr int kEmptySymbolSize = 36;
inline constexpr int kEmptyTitleSize = 13;
inline constexpr int kEmptySubtitleSize = 11;

// Chat history management.
inline constexpr int kHistoryMinWidth = 420;
inline constexpr int kHistoryMinHeight = 320;
inline constexpr int kHeaderPad = 16;

// Feedback.
inline constexpr int kFeedbackMinWidth = 460;
inline constexpr int kFeedbackMinHeight = 400;
inline constexpr int kEditorMinHeight = 120;
inline constexpr int kSystemLines = 2;

} // namespace kivo::SheetsStyle
