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
// The keyboard's outline: inside the card it is on, or this far round the
// card's button it is on.
inline constexpr int kCursorCardInset = 2;
inline constexpr int kCursorButtonOutset = 3;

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

// The composer sheet.
namespace Composer {
inline constexpr int kWidth = 520;
inline constexpr int kHeight = 380;
inline constexpr int kHeightWithFriends = 420; // a visibility list or a mention
inline constexpr int kHeightWithEmoji = 580;
inline constexpr int kInset = 24;
inline constexpr int kSpacing = 12;
inline constexpr int kTitleSize = 15;
inline constexpr int kTextMinHeight = 100;
inline constexpr int kTextMaxHeight = 140;
inline constexpr int kTextInset = 8;
inline constexpr qreal kTextCorner = 8;
inline constexpr qreal kTextFillOpacity = 0.08; // grey
inline constexpr int kRowSpacing = 12;
inline constexpr int kVisibilityWidth = 120;
inline constexpr int kRowTextSize = 13;
inline constexpr int kRowSymbolSize = 14;
inline constexpr int kThumbSize = 72;
inline constexpr int kThumbSpacing = 8;
inline constexpr qreal kThumbCorner = 6;
inline constexpr qreal kThumbFillOpacity = 0.2; // grey
inline constexpr int kThumbSymbolSize = 22;
inline constexpr int kThumbPlaySize = 26;
inline constexpr qreal kThumbPlayShadowOpacity = 0.33;
inline constexpr int kThumbRemoveSize = 18;
inline constexpr int kThumbRemoveOffset = 4; // right and up
inline constexpr qreal kThumbRemoveFillOpacity = 0.55;
inline constexpr qreal kEmojiCorner = 8;
inline constexpr qreal kEmojiStrokeOpacity = 0.06; // black
inline constexpr int kToolbarSpacing = 14;
inline constexpr int kToolSymbolSize = 18;
inline constexpr qreal kDisabledOpacity = 0.35;
inline constexpr int kStatusSize = 11;
inline constexpr int kMaxPictures = 9;
} // namespace Composer

// The friend picker.
namespace Picker {
inline constexpr int kMinWidth = 360;
inline constexpr int kMinHeight = 420;
inline constexpr int kInset = 16;
inline constexpr int kTitleSize = 15;
inline constexpr int kCountSize = 12;
inline constexpr int kSearchBottom = 8;
inline constexpr int kRowHeight = 44;
inline constexpr int kRowInset = 16;
inline constexpr int kRowSpacing = 10;
inline constexpr int kCheckSize = 18;
inline constexpr int kAvatarSize = 32;
inline constexpr qreal kAvatarCorner = 6;
inline constexpr int kNameSize = 13;
inline constexpr int kEmptyTextSize = 13;
} // namespace Picker

} // namespace kivo::MomentsStyle
