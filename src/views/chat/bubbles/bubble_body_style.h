/*
 * Plain values, none derived from another, so changing one affects only the code that reads it.
 * Each is an inline variable, so every file that includes the header shares one definition.
 */
#pragma once

#include <QColor>

// Sizes and colours of the painted message bodies: media, money, relay,
// location, call record, chat record and card.
namespace kivo::BubbleBodyStyle {

// Shared.
inline constexpr qreal kMediaRadius = 6;
// drawWhiteCard uses this one radius for both the fill and the inset outline, so their corners
// follow each other.
inline constexpr qreal kCardRadius = 8;
// This is the outline's pen width; drawWhiteCard also insets the outline by half of it, 0.5, so
// the stroke stays inside the card.
inline constexpr qreal kCardOutline = 1;
// drawWhiteCard applies this to black through withOpacity, giving an outline at alpha 0.06 over
// the fill.
inline constexpr qreal kCardOutlineOpacity = 0.06;
// Passed as the side to drawSpinner, this gives a radius of 10, dashes running from 4.5 to 9 out
// from the centre, and a pen 2 wide.
inline constexpr int kSpinnerSide = 20;
// BodyTextFallback measures and paints with this one size, so its reported width matches the text
// it draws.
inline constexpr int kPlaceholderTextSize = 13; // "[表情]", "[图片]" and the like
// The fill that drawWhiteCard paints under its outline.
inline const QColor kCardFill = QColor(255, 255, 255);

// Sticker.
inline constexpr int kStickerLoadingSide = 24;

// Image.
inline constexpr int kImageMaxSide = 220;
inline constexpr int kImageLoadingSide = 120; // the box while the picture loads

// Voice.
inline constexpr int kVoiceBaseWidth = 60;
inline constexpr int kVoicePerSecond = 6;
inline constexpr int kVoiceMinWidth = 80;
inline constexpr int kVoiceMaxWidth = 220;
inline constexpr int kVoiceSpacing = 8;
inline constexpr int kVoiceIconSize = 16;
inline constexpr int kVoiceTextSize = 13;

// Video.
inline constexpr int kVideoWidth = 200;
inline constexpr int kVideoHeight = 120;
inline constexpr int kVideoSpacing = 6;
inline constexpr int kVideoPlaySize = 36;
inline constexpr int kVideoCaptionSize = 12;
inline constexpr qreal kVideoNoCoverOpacity = 0.08;
inline constexpr qreal kVideoCoverWaitOpacity = 0.1;

// File.
inline constexpr int kFileSpacing = 10;
inline constexpr int kFileIconSize = 28;
inline constexpr int kFileTextSpacing = 2;
inline constexpr int kFileNameSize = 13;
// Passed as maxLines to BodyPaint::wrapped, this count makes the last allowed line take the rest
// of the text, elided; the same holds for the other line counts here.
inline constexpr int kFileNameLines = 2;
inline constexpr int kFileSizeTextSize = 11;
inline constexpr int kFileMaxContentWidth = 240;
inline constexpr int kFilePadding = 8;

// Red packet.
inline constexpr int kRedPacketWidth = 228;
inline constexpr int kRedPacketPadH = 12;
inline constexpr int kRedPacketPadV = 11;
inline constexpr int kRedPacketSpacing = 12;
inline constexpr int kRedPacketTile = 42;
inline constexpr qreal kRedPacketTileRadius = 10;
inline constexpr qreal kRedPacketTileOpacity = 0.16;
inline constexpr qreal kRedPacketTileOpacityDone = 0.1;
inline constexpr int kRedPacketIconSize = 20;
// fromRgbF takes channels from 0 to 1, so a green of 0.84 is about 214 on the 0 to 255 scale.
inline const QColor kRedPacketIcon = QColor::fromRgbF(1.0f, 0.84f, 0.45f);
inline constexpr qreal kRedPacketIconOpacityDone = 0.55;
inline constexpr int kRedPacketTextSpacing = 4;
inline constexpr int kRedPacketGreetingSize = 14;
inline constexpr qreal kRedPacketGreetingOpacityDone = 0.72;
inline constexpr int kRedPacketStatusSize = 11;
inline constexpr qreal kRedPacketStatusOpacity = 0.82;
inline constexpr qreal kRedPacketStatusOpacityDone = 0.55;
inline constexpr qreal kRedPacketRadius = 12;
inline const QColor kRedPacketOpenTop = QColor::fromRgbF(0.90f, 0.22f, 0.20f);
inline const QColor kRedPacketOpenBottom = QColor::fromRgbF(0.78f, 0.14f, 0.16f);
inline const QColor kRedPacketDoneTop = QColor::fromRgbF(0.62f, 0.28f, 0.26f);
inline const QColor kRedPacketDoneBottom = QColor::fromRgbF(0.48f, 0.20f, 0.18f);
inline constexpr qreal kRedPacketOutlineOpacity = 0.12;

// Transfer.
inline constexpr int kTransferWidth = 220;
inline constexpr int kTransferPadding = 12;
inline constexpr int kTransferSpacing = 10;
inline constexpr int kTransferIconSize = 28;
inline constexpr int kTransferTextSpacing = 4;
inline constexpr int kTransferAmountSize = 16;
inline constexpr int kTransferStatusSize = 11;
inline constexpr qreal kTransferRadius = 8;
inline const QColor kSystemOrange = QColor(255, 149, 0);
inline constexpr qreal kTransferFillOpacity = 0.12;

// Relay.
inline constexpr int kRelayWidth = 220;
inline constexpr int kRelayPadding = 10;
inline constexpr int kRelaySpacing = 6;
inline constexpr int kRelayTitleSize = 14;
inline constexpr int kRelayIconGap = 6;
inline constexpr int kRelayExampleSize = 12;
inline constexpr int kRelayStateSize = 11;

// Location.
inline constexpr int kLocationWidth = 236;
inline constexpr int kLocationPadding = 8;
inline constexpr int kLocationSpacing = 6;
inline constexpr int kLocationCoverWidth = 220;
inline constexpr int kLocationCoverHeight = 100;
inline constexpr int kLocationPlaceholderHeight = 80;
inline constexpr qreal kLocationCoverWaitOpacity = 0.15;
inline constexpr qreal kLocationPlaceholderOpacity = 0.12;
inline constexpr int kLocationSymbolSize = 28;
inline constexpr int kLocationTitleSize = 13;
inline constexpr int kLocationAddressSize = 11;
inline constexpr int kLocationAddressLines = 2;

// Call record.
inline constexpr int kCallPadding = 10;
inline constexpr int kCallSpacing = 8;
inline constexpr int kCallIconSize = 16;
inline constexpr int kCallTextSpacing = 2;
inline constexpr int kCallTitleSize = 13;
inline constexpr int kCallDetailSize = 11;

// Chat record.
inline constexpr int kRecordWidth = 240;
inline constexpr int kRecordPadding = 10;
inline constexpr int kRecordSpacing = 6;
inline constexpr int kRecordTitleSize = 13;
inline constexpr int kRecordSummarySize = 12;
inline constexpr int kRecordSummaryLines = 4;
inline constexpr int kRecordCountSize = 11;

// Card.
inline constexpr int kCardWidth = 220;
inline constexpr int kCardPadding = 10;
inline constexpr int kCardSpacing = 10;
inline constexpr int kCardAvatarSize = 44;
inline constexpr qreal kCardAvatarRadius = 6;
inline constexpr int kCardTextSpacing = 4;
inline constexpr int kCardNameSize = 13;
inline constexpr int kCardKindSize = 11;
inline constexpr int kCardChevronSize = 11;

} // namespace kivo::BubbleBodyStyle
