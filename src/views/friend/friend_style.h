/*
 * Gathers the contacts feature's layout numbers in one namespace so that panes, rows and sheets
 * agree. Font sizes such as kDetailIdSize and kRowNameSize are applied as pixel sizes where this
 * code uses them. The qreal opacities are fractions between 0 and 1, the same range blackAt takes
 * for alpha.
 */
#pragma once

#include <QColor>

// Sizes and colours of the contacts feature: the two-pane layout the friends
// and groups tabs share, their rows and detail panes, and the add-friend,
// profile and group-creation sheets.
namespace kivo::FriendStyle {

// Returns pure black whose alpha is the given fraction; 0.05, for example, gives roughly 13 of
// 255.
inline QColor blackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// The two panes.
inline constexpr int kListWidth = 300;
// Width of the divider lines between the panes.
inline constexpr int kRuleWidth = 1;
inline constexpr qreal kListRuleOpacity = 0.7;
inline constexpr qreal kPaneRuleOpacity = 0.85;
inline constexpr int kEmptyListTop = 40; // the friends' empty text, below the top
inline constexpr int kEmptyGroupsTextSize = 13;

// A list row.
inline constexpr int kRowAvatar = 40;
inline constexpr qreal kRowAvatarCorner = 8;
inline constexpr int kRowSpacing = 10;
inline constexpr int kRowPadV = 4;
inline constexpr int kRowPadH = 12;
inline constexpr int kRowNameSize = 14; // medium
inline constexpr int kRowSignSize = 12;
inline constexpr int kRowLineSpacing = 2;

// The detail pane.
inline constexpr int kDetailPadding = 40;
inline constexpr int kDetailSpacing = 20;
// Serves as both the button's fixed size and the avatar's side, so the picture fills the button
// exactly.
inline constexpr int kDetailAvatar = 80;
inline constexpr qreal kDetailAvatarCorner = 10;
// The name label of the detail pane; the signature instead uses the widget font, or 13 px.
inline constexpr int kDetailNameSize = 22; // semibold
inline constexpr int kDetailIdSize = 12;   // monospaced
inline constexpr int kDetailNoticeSize = 13;
inline constexpr int kDetailButtonsSpacing = 12;
inline constexpr int kButtonTextSize = 14; // semibold
inline constexpr int kOutlineButtonPadH = 22;
inline constexpr int kFilledButtonPadH = 28;
inline constexpr int kButtonPadV = 10;
inline constexpr int kButtonRadius = 8;
inline constexpr qreal kOutlineBorderOpacity = 0.5;

// The sheets.
inline constexpr int kHeaderPad = 16;
inline constexpr int kTitleSize = 15; // semibold
inline constexpr int kFieldPad = 8;
inline constexpr int kFieldRadius = 6;
inline constexpr qreal kFieldFillOpacity = 0.05; // black
inline constexpr int kTipSize = 12;

// The sheets apply these through setFixedSize, so the user cannot resize them.
inline constexpr int kAddFriendWidth = 420;
inline constexpr int kAddFriendHeight = 480;
inline constexpr int kSearchRowSpacing = 8;
inline constexpr int kResultIdSize = 11;

inline constexpr int kProfileWidth = 420;
inline constexpr int kProfileHeight = 520;
inline constexpr int kProfileSpacing = 18;
inline constexpr int kProfilePadding = 20;
inline constexpr int kProfileAvatar = 72;
inline constexpr qreal kProfileAvatarCorner = 12;
inline constexpr int kProfileCardSpacing = 14;
inline constexpr int kProfileLinesSpacing = 6;
inline constexpr int kProfileNameSize = 20; // semibold
inline constexpr int kProfileMetaSize = 12;
inline constexpr int kProfileSignSize = 13;
inline constexpr int kEntryPad = 12;
inline constexpr int kEntrySpacing = 12;
inline constexpr int kEntryRadius = 8;
inline constexpr qreal kEntryFillOpacity = 0.04; // black
inline constexpr int kEntryTitleSize = 14;       // medium
inline constexpr int kThumbSide = 40;
inline constexpr int kThumbRadius = 4;
inline constexpr int kThumbSpacing = 4;
inline constexpr qreal kThumbFillOpacity = 0.06; // black
inline constexpr int kChevronSize = 11;
inline constexpr int kSpinnerPad = 40;

// Fixed size of the group-creation sheet, applied the same way.
inline constexpr int kCreateGroupWidth = 440;
inline constexpr int kCreateGroupHeight = 520;
inline constexpr int kPickAvatar = 36;
inline constexpr int kPickMarkSize = 18;

} // namespace kivo::FriendStyle
