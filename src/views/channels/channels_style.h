/*
 * Holds the layout constants and colour helpers shared by the channels feed, grid, card delegate
 * and sheets. The numbers are plain values with no logic attached.
 */
#pragma once

#include <QColor>

// Sizes, colours and fonts of the channels tab and its sheets, in
// device-independent pixels.
namespace kivo::ChannelsStyle {

// The three helpers take an opacity from 0 to 1 and give black, white or mid grey at that alpha.
inline QColor blackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}
inline QColor whiteAt(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
inline QColor greyAt(qreal opacity) {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, float(opacity));
}
// Colour of the heart and like count on a card the user has liked.
inline const QColor kLikeRed = QColor::fromRgb(255, 59, 48);

// The feed (the tab's root view).
namespace Feed {
inline constexpr int kHeaderPad = 16;
inline constexpr int kHeaderSpacing = 12;
inline constexpr int kTitleSize = 20;
inline constexpr int kSegmentWidth = 220;
inline constexpr int kButtonSymbol = 17;
inline constexpr int kSmallSpinner = 14;
inline constexpr int kEmptySpacing = 12;
inline constexpr int kEmptySymbol = 40;
inline constexpr int kEmptyText = 13;
// The grid pad, minimum column and spacings are handed to CardGridView by ChannelGridView;
// kMinColumn is also the width of each card's size hint.
inline constexpr int kGridPad = 16;
inline constexpr int kMinColumn = 220;
inline constexpr int kColumnSpacing = 16;
inline constexpr int kRowSpacing = 16;
inline constexpr int kFooterBottom = 24;
inline constexpr int kFooterText = 13;
// The sheets the feed presents, their minimum frames.
inline constexpr int kPlayerMinW = 880, kPlayerMinH = 560;
inline constexpr int kPublishMinW = 480, kPublishMinH = 420;
inline constexpr int kNotifyMinW = 420, kNotifyMinH = 480;
} // namespace Feed

// One video card in the grid.
namespace Card {
inline constexpr int kPad = 10;
inline constexpr int kSpacing = 8;
inline constexpr qreal kRadius = 12;
// The cover's height is fixed. With the pads, spacings, title lines and meta line it makes up
// ChannelCardDelegate::cardHeight, e.g. 10 + 140 + 8 + 8 + 10 = 176 pixels before the
// font-dependent text lines.
inline constexpr int kCoverHeight = 140;
inline constexpr qreal kCoverRadius = 10;
inline constexpr qreal kCoverFillOpacity = 0.15;
inline constexpr int kPlaySymbol = 40;
inline constexpr qreal kPlayOpacity = 0.9;
inline constexpr qreal kPlayShadowOpacity = 0.33;
inline constexpr int kPlayShadowRadius = 4;
inline constexpr int kTitleSize = 13;
// Titles wrap to at most this many lines, and the card reserves room for exactly this many.
inline constexpr int kTitleLines = 2;
inline constexpr int kMetaSize = 11;
inline constexpr int kMetaSpacing = 6;
// Size of the heart, which also sets part of the width of the like hit area.
inline constexpr int kLikeSymbol = 12;
// Each shadow halo is filled at a third of this opacity, so where the halos overlap the shadow
// darkens toward the card.
inline constexpr qreal kShadowOpacity = 0.04;
// The shadow loop steps down from this radius by 2, so 6 gives halos of 6, 4 and 2.
inline constexpr int kShadowRadius = 6;
inline constexpr int kShadowY = 2;
} // namespace Card

// The player sheet.
namespace Player {
inline constexpr int kTopPad = 14;
inline constexpr int kTopSpacing = 16;
inline constexpr int kTitleSize = 15;
inline constexpr int kNickSize = 12;
inline constexpr int kButtonText = 12;
inline constexpr int kButtonRadius = 6;
inline constexpr int kLikeSymbol = 16;
inline constexpr int kLikeText = 13;
inline constexpr int kMissingSymbol = 28;
inline constexpr int kMissingText = 13;
inline constexpr qreal kMissingOpacity = 0.85;
inline constexpr int kErrorPad = 20;
inline constexpr int kErrorRadius = 10;
inline constexpr qreal kErrorOpacity = 0.55;
inline constexpr int kSpinner = 28;
inline constexpr int kColumnWidth = 280;
inline constexpr int kColumnPad = 12;
inline constexpr int kCommentSpacing = 10;
inline constexpr int kCommentNick = 12;
inline constexpr int kCommentText = 13;
inline constexpr int kCommentTime = 10;
inline constexpr int kEmptyTop = 24;
inline constexpr int kInputPad = 10;
inline constexpr int kInputSpacing = 8;
} // namespace Player

// The publishing sheet.
namespace Publish {
inline constexpr int kPad = 20;
inline constexpr int kSpacing = 14;
inline constexpr int kRowSpacing = 12;
inline constexpr int kFileNameSize = 11;
inline constexpr int kStatusSize = 12;
} // namespace Publish

// The interaction-notice sheet.
namespace Notify {
inline constexpr int kSegmentWidth = 240;
inline constexpr int kEmptySpacing = 10;
inline constexpr int kEmptySymbol = 32;
inline constexpr int kFooterPad = 12;
inline constexpr int kRowPadV = 2;
inline constexpr int kRowPadH = 12;
inline constexpr int kRowSpacing = 10;
inline constexpr int kAvatar = 36;
inline constexpr qreal kAvatarRadius = 8;
inline constexpr int kLineSpacing = 3;
inline constexpr int kTitleSize = 13;
inline constexpr int kPreviewSize = 12;
inline constexpr int kPreviewLines = 2;
inline constexpr int kTimeSize = 10;
} // namespace Notify

} // namespace kivo::ChannelsStyle
