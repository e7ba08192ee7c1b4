#pragma once

#include <QColor>

// Sizes, colours and times of the composer at the foot of the conversation:
// the input bar with its tools, the banners above it and the merge-forward
// target sheet it opens.
namespace kivo::ComposerStyle {

// The input bar.
inline constexpr int kBarSpacing = 8;
inline constexpr int kBarPadding = 12;
inline const QColor kBarBackground = QColor::fromRgbF(0.965f, 0.965f, 0.968f);
inline constexpr qreal kBarHairline = 0.5;
inline constexpr qreal kBarHairlineOpacity = 0.65;

// The tool row.
inline constexpr int kToolSpacing = 16;
inline constexpr int kToolPadH = 4;
inline constexpr int kToolSymbolSize = 17;
inline constexpr int kToolTextSize = 12;           // "合并转发"
inline const QColor kBurnOn = QColor(255, 149, 0); // the flame while armed

// The text row.
inline constexpr int kTextRowSpacing = 10;
inline constexpr int kTextSize = 14;
inline constexpr int kTextPadH = 10;
inline constexpr int kTextPadV = 10;
inline constexpr int kTextMinLines = 3;
inline constexpr int kTextMaxLines = 8;
inline constexpr int kTextMinHeight = 56;
inline constexpr int kTextMaxHeight = 120;
inline constexpr qreal kTextRadius = 8;
inline constexpr int kCaretWidth = 2;
inline const QColor kCaretColour = QColor(5, 173, 138);
inline constexpr int kSendTextSize = 13;
inline constexpr int kSendPadH = 16;
inline constexpr int kSendPadV = 8;
inline constexpr qreal kSendRadius = 6;
inline constexpr qreal kSendDisabledOpacity = 0.45;

// The hold-to-talk bar.
inline constexpr int kHoldHeight = 44;
inline constexpr qreal kHoldRadius = 8;
inline constexpr int kHoldTextSize = 14;
inline const QColor kHoldCancelFill = QColor::fromRgbF(1.0f, 0.23f, 0.19f, 0.85f);
// Points the pointer has to rise above the press to arm the cancel.
inline constexpr int kCancelRise = 60;

// The listening row.
inline constexpr int kListenSpacing = 8;
inline constexpr int kListenPadH = 4;
inline constexpr int kListenTextSize = 12;
inline constexpr int kListenSpinner = 14;

// The send lock and the recorder's shortest clip.
inline constexpr int kSendLockMs = 450;
inline constexpr double kShortestClip = 0.6;

// The banners.
inline constexpr int kBannerSpacing = 10;
inline constexpr int kBannerPadH = 14;
inline constexpr int kBannerPadV = 8;
inline constexpr int kBannerTextSize = 12;
inline constexpr int kBannerCloseSize = 16;
inline const QColor kReeditFill = QColor::fromRgbF(1.0f, 0.584f, 0.0f, 0.12f);
inline const QColor kQuoteFill = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.8f);
inline constexpr int kQuoteAccentWidth = 3;
inline constexpr int kQuoteAccentHeight = 28;
inline constexpr qreal kQuoteAccentRadius = 1;
inline constexpr int kQuoteMaxLines = 2;

// The @ picker.
inline const QColor kPickerBorder = QColor::fromRgbF(0, 0, 0, 0.06f);
inline constexpr int kPickerHeaderPadH = 12;
inline constexpr int kPickerHeaderPadV = 6;
inline constexpr int kPickerTextSize = 12;
inline constexpr int kPickerMaxListHeight = 160;
inline constexpr int kEveryonePadH = 12;
inline constexpr int kEveryonePadV = 8;
inline constexpr int kMemberPadH = 12;
inline constexpr int kMemberPadV = 6;
inline constexpr int kMemberSpacing = 8;
inline constexpr int kMemberAvatar = 28;
inline constexpr qreal kMemberAvatarRadius = 4;
inline constexpr int kMemberNickSize = 13;

// The merge-forward target sheet.
inline constexpr int kMergeSheetWidth = 400;
inline constexpr int kMergeSheetHeight = 480;
inline constexpr int kMergeTitleMargin = 16;
inline constexpr int kMergeTitleSize = 15;
inline constexpr int kMergeSectionSize = 12;

} // namespace kivo::ComposerStyle
