#pragma once

#include <QColor>

// Sizes and colours of one message row: the system line, the avatars, the
// column beside them (nick, quote, bubble, translation, receipt, time) and
// the bubble's frame.
namespace kivo::BubbleStyle {

// The row.
inline constexpr int kRowSpacing = 8;     // avatar, column and spacer
inline constexpr int kSpacerMinimum = 60; // the free side never shrinks below this
inline constexpr int kColumnSpacing = 4;  // between the column's items
inline constexpr int kAvatarSize = 36;
inline constexpr qreal kAvatarCorner = 4;

// The system line.
inline constexpr int kSystemTextSize = 12;
inline constexpr int kSystemPadV = 4;

// The column's texts.
inline constexpr int kNickTextSize = 11;
inline constexpr int kBodyTextSize = 14;
inline constexpr int kBurnDestroyedTextSize = 13;
inline constexpr int kTranslationTextSize = 12;
inline constexpr int kReceiptTextSize = 10;
inline constexpr int kTimeTextSize = 10;

// The bubble frame.
inline constexpr int kBubblePadH = 10;
inline constexpr int kBubblePadV = 8;
inline constexpr int kCompactPad = 4;
inline constexpr qreal kBubbleCorner = 6;

// The burn mark over the bubble's top-trailing corner.
inline constexpr int kBurnMarkSize = 10;
inline constexpr int kBurnMarkPad = 4;
inline const QColor kBurnMarkColour = QColor(255, 149, 0); // orange

// The most lines any text of a row shows; a longer text shows its beginning
// (all of it in the selection viewer).
inline constexpr int kTextMaxLines = 100;

// The mark beside a bubble whose message never left this device.
inline constexpr int kFailedMarkSize = 18;
inline const QColor kFailedMarkColour = QColor(255, 59, 48); // red

// The quoted-message block.
inline constexpr int kQuoteSpacing = 6;
inline constexpr int kQuoteBarWidth = 2;
inline constexpr qreal kQuoteBarCorner = 1;
inline constexpr qreal kQuoteBarOpacity = 0.5;
inline constexpr int kQuoteTextSize = 11;
inline constexpr int kQuoteMaxLines = 2;
inline constexpr int kQuotePad = 6;
inline constexpr int kQuoteMaxWidth = 260;
inline constexpr qreal kQuoteCorner = 4;
inline constexpr qreal kQuoteFillOpacity = 0.04;

// The translation under the bubble.
inline constexpr int kTranslationPad = 6;
inline constexpr qreal kTranslationCorner = 4;
inline constexpr qreal kTranslationFillOpacity = 0.04;

} // namespace kivo::BubbleStyle
