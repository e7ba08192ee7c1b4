#pragma once

#include <QColor>

// Sizes and colours of the moments tab: the header bar, the cover banner,
// the moment card with its photos, video cover and action row, the comment
// section and the video player sheet.
namespace kivo::MomentsStyle {

// The header bar.
inline constexpr int kHeaderPadding = 16;
inline constexpr int kHeaderSpacing = 8;
inline constexpr int kHeaderTitleSize = 20;
inline constexpr int kBackTextSize = 13;
inline constexpr int kHeaderSymbolSize = 16;

// The cover banner.
inline constexpr int kBannerHeight = 160;
inline constexpr int kBannerPadding = 16;
inline constexpr int kBannerSpacing = 10;
inline constexpr int kBannerAvatarSize = 44;
inline constexpr qreal kBannerAvatarCorner = 8;
inline constexpr int kBannerNameSize = 15;
inline constexpr qreal kBannerShadeOpacity = 0.45;
inline QColor bannerGradientTop() {
    return QColor::fromRgbF(0.35f, 0.55f, 0.48f);
}
inline QColor bannerGradientBottom() {
    return QColor::fromRgbF(0.18f, 0.32f, 0.30f);
}

// The empty state.
inline constexpr int kEmptySpacing = 12;
inline constexpr int kEmptySymbolSize = 40;
inline constexpr int kEmptyTitleSize = 15;
inline constexpr int kEmptyHintSize = 12;

// The footer.
inline constexpr int kFooterPadding = 12;
inline constexpr int kFooterTextSize = 13;
inline constexpr int kFooterEndTextSize = 12;

// The card.
inline constexpr int kCardPadding = 16;
inline constexpr int kCardSpacing = 12;  // avatar to column
inline constexpr int kColumnSpacing = 8; // between the column's parts
inline constexpr int kAvatarSize = 44;
inline constexpr qreal kAvatarCorner = 6;
inline constexpr int kNickSize = 14;
inline constexpr int kTextSize = 14;
inline constexpr int kGridSpacing = 4;
inline constexpr int kSinglePhotoHeight = 180;
inline constexpr int kPhotoHeight = 90;
inline constexpr int kGridColumns = 3;
inline constexpr qreal kPhotoCorner = 4;
inline constexpr qreal kPlaceholderOpacity = 0.12; // black
inline constexpr int kPhotoSymbolSize = 20;
inline constexpr int kVideoHeight = 180;
inline constexpr qreal kVideoCorner = 6;
inline constexpr int kPlaySymbolSize = 44;
inline constexpr qreal kPlayShadowOpacity = 0.33;
inline constexpr int kDividerHeight = 1;

// The action row.
inline constexpr int kActionTextSize = 12;
inline constexpr int kTimeSize = 11;
inline constexpr int kActionSymbolSize = 13;
inline constexpr int kActionSpacing = 4;
inline constexpr int kActionPadH = 8;
inline constexpr int kActionPadV = 4;
inline constexpr int kActionGap = 8;
inline QColor likedColour() {
    return QColor(255, 59, 48);
}

// The comment section.
inline constexpr int kSectionSpacing = 8;
inline constexpr int kCommentSpacing = 6;
inline constexpr int kCommentInset = 8;
inline constexpr qreal kCommentFillOpacity = 0.04; // black
inline constexpr qreal kCommentCorner = 6;
inline constexpr int kCommentLineSpacing = 4;
inline constexpr int kCommentTextSize = 12;
inline constexpr int kReplyButtonSize = 11;
inline constexpr int kReplyMinGap = 8;
inline constexpr int kCommentPictures = 3;
inline constexpr int kCommentPictureSize = 48;
inline constexpr qreal kCommentPictureCorner = 4;
inline constexpr int kBannerTextSize = 11; // the reply banner
inline constexpr int kPendingSize = 40;
inline constexpr int kPendingSpacing = 6;
inline constexpr qreal kPendingCorner = 4;
inline constexpr qreal kPendingFillOpacity = 0.15; // black
inline constexpr int kPendingRemoveSize = 12;
inline constexpr int kEmojiPanelHeight = 220;
inline constexpr qreal kEmojiPanelCorner = 8;
inline constexpr int kInputSpacing = 8;
inline constexpr int kMaxPending = 9;

// The video player sheet.
inline constexpr int kPlayerMinWidth = 640;
inline constexpr int kPlayerMinHeight = 400;
inline constexpr int kPlayerHeaderPadding = 12;
inline constexpr int kPlayerTitleSize = 15;

} // namespace kivo::MomentsStyle
