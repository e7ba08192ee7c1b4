/*
 * Collects the layout numbers, colours and text sizes shared by the official-account tab, its
 * delegates and its sheets, with one nested namespace per screen. Everything here is inline, so
 * each constant and helper has one definition across every file that includes it, and the numeric
 * constants are constexpr for use in constant expressions. Where the shown code uses the text
 * sizes, it hands them to fonts as pixel sizes, through makePlainLabel with FontSizeUnit::pixel or
 * through pixelFont.
 */
#pragma once

#include <QColor>

// Sizes, colours and fonts of the official-account tab and its sheets, in
// device-independent pixels.
namespace kivo::OfficialAccountStyle {

// Shared text sizes and colours.
namespace Text {
// Passed as the pixel size of button fonts, in textButton and prominentButton, not as a point
// size.
inline constexpr int kBody = 13;     // the default body font
// Equal to kBody, so the header title differs only in weight, which sheetHeader sets to DemiBold.
inline constexpr int kHeadline = 13; // the headline font: semibold
// Left and right margins of a sheet header row; kMarginV gives its top and bottom.
inline constexpr int kMargin = 16;   // the standard margin around a header row
inline constexpr int kMarginV = 10;
} // namespace Text

// These helpers take an opacity from 0 to 1 and keep it as the alpha, so the result is
// translucent. A colour name built from them must be written with QColor::HexArgb, as
// prominentButton does for blackAt(0.08), or the alpha is lost.
inline QColor greyAt(qreal opacity) {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, float(opacity));
}
// Black at the given alpha; prominentButton uses 8% of it as the disabled background.
inline QColor blackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}
// The same hue as kLockOrange in fractions: 149 / 255 is about 0.584, so orangeAt(1) matches it.
inline QColor orangeAt(qreal opacity) {
    return QColor::fromRgbF(1.0f, 0.584f, 0.0f, float(opacity));
}
// Opaque, unlike the helpers above, and inline so every including file shares one object.
inline const QColor kVerifiedBlue = QColor::fromRgb(0, 122, 255);
inline const QColor kLockOrange = QColor::fromRgb(255, 149, 0);

// The hub (the tab's root view).
namespace Hub {
// Gap between the header's title, segments and buttons; kHeaderPad is the header's margin on all
// four sides.
inline constexpr int kHeaderSpacing = 12;
inline constexpr int kHeaderPad = 16;
inline constexpr int kTitleSize = 20;
// Fixed width of the segmented control, whatever the lengths of its titles.
inline constexpr int kSegmentWidth = 240;
// Diameters handed to BusySpinner. The small one sits in the header while a load runs, and the
// large one fills the page when nothing is loaded yet.
inline constexpr int kSmallSpinner = 14;
inline constexpr int kLargeSpinner = 28;
inline constexpr int kButtonSymbol = 15;
inline constexpr int kEmptySpacing = 12;
// The empty-state page: this space sits above the symbol, then come the symbol and its title at
// these sizes, kEmptySpacing apart.
inline constexpr int kEmptyTop = 80;
inline constexpr int kEmptySymbol = 40;
inline constexpr int kEmptyTitle = 13;
// Sheets the hub presents, their minimum frames.
inline constexpr int kDetailMinW = 520, kDetailMinH = 560;
// Minimum sizes of the sheets the hub opens, width first in each pair.
inline constexpr int kReaderMinW = 640, kReaderMinH = 640;
inline constexpr int kSessionMinW = 560, kSessionMinH = 620;
inline constexpr int kScanMinW = 420, kScanMinH = 360;
// One sheet closes, the next opens this much later.
inline constexpr int kHandOverMs = 200;
} // namespace Hub

// An account card in the grid.
namespace Card {
// Grid geometry passed to CardGridView in makeGrid: the smallest column width, the gaps between
// columns and between rows, and the padding around the grid.
inline constexpr int kMinColumn = 160;
inline constexpr int kColumnSpacing = 14;
inline constexpr int kRowSpacing = 14;
inline constexpr int kGridPad = 16;
inline constexpr int kPad = 14;
inline constexpr int kSpacing = 10;
// Radii and stroke values are qreal so that fractions survive; a kStrokeWidth of 0.5 would become
// 0 as an int.
inline constexpr qreal kRadius = 12;
inline constexpr qreal kStrokeWidth = 0.5;
inline constexpr qreal kStrokeOpacity = 0.5;
inline constexpr int kAvatar = 56;
inline constexpr qreal kAvatarRadius = 12;
inline constexpr int kNameSize = 13;
inline constexpr int kNameSpacing = 4;
inline constexpr int kSealSize = 11;
inline constexpr int kDescriptionSize = 11;
inline constexpr int kDescriptionHeight = 32;
inline constexpr int kFollowSize = 11;
} // namespace Card

// An article row of the hub.
namespace ArticleRow {
inline constexpr int kPadH = 16;
inline constexpr int kPadV = 12;
inline constexpr int kSpacing = 12;
inline constexpr int kThumbW = 88;
inline constexpr int kThumbH = 66;
inline constexpr qreal kThumbRadius = 6;
inline constexpr qreal kThumbFill = 0.12;
inline constexpr int kThumbSymbol = 22;
inline constexpr int kColumnSpacing = 6;
inline constexpr int kTitleSize = 14;
inline constexpr int kTitleLines = 2;
inline constexpr int kMetaSize = 11;
inline constexpr int kMetaSpacing = 8;
// Equals 16 + 88 + 12, the sum of kPadH, kThumbW and kSpacing.
inline constexpr int kDividerIndent = 116;
} // namespace ArticleRow

// The account detail sheet.
namespace Detail {
inline constexpr int kStackSpacing = 16;
inline constexpr int kCardSpacing = 14;
inline constexpr int kCardPadH = 16;
inline constexpr int kCardPadTop = 12;
inline constexpr int kAvatar = 64;
inline constexpr qreal kAvatarRadius = 12;
inline constexpr int kColumnSpacing = 6;
inline constexpr int kNameSize = 18;
inline constexpr int kNameSpacing = 6;
inline constexpr int kIntroSize = 12;
inline constexpr int kIntroLines = 3;
inline constexpr int kFactSize = 11;
inline constexpr int kButtonsSpacing = 8;
inline constexpr int kFollowSize = 13;
inline constexpr int kFollowPadH = 16;
inline constexpr int kFollowPadV = 8;
inline constexpr qreal kFollowRadius = 6;
inline constexpr qreal kFollowedFill = 0.06;
inline constexpr int kSessionSize = 12;
// A pushed article.
inline constexpr int kRowPadH = 16;
inline constexpr int kRowPadV = 10;
inline constexpr int kRowSpacing = 10;
inline constexpr int kRowColumnSpacing = 4;
inline constexpr int kRowTitleSize = 14;
inline constexpr int kRowTimeSize = 11;
inline constexpr int kCoverW = 72;
inline constexpr int kCoverH = 54;
inline constexpr qreal kCoverRadius = 4;
inline constexpr qreal kCoverFill = 0.1;
// Equal to kRowPadH.
inline constexpr int kDividerIndent = 16;
// Presented from the reader.
inline constexpr int kFromReaderMinW = 480, kFromReaderMinH = 520;
} // namespace Detail

// The follow-by-QR sheet.
namespace Scan {
inline constexpr int kSpacing = 14;
inline constexpr int kPad = 20;
inline constexpr int kHintSize = 12;
inline constexpr int kEditorMinH = 80;
inline constexpr int kEditorMaxH = 120;
inline constexpr int kEditorPad = 6;
inline constexpr qreal kEditorRadius = 8;
inline constexpr qreal kEditorFill = 0.08;
inline constexpr int kCardSpacing = 12;
inline constexpr int kCardPad = 12;
inline constexpr qreal kCardRadius = 10;
inline constexpr qreal kCardStroke = 0.06;
inline constexpr int kAvatar = 48;
inline constexpr qreal kAvatarRadius = 10;
inline constexpr int kColumnSpacing = 4;
inline constexpr int kNameSize = 15;
inline constexpr int kIntroSize = 12;
inline constexpr int kStatusSize = 12;
} // namespace Scan

// The account conversation.
namespace Session {
inline constexpr int kHeaderAvatar = 28;
inline constexpr qreal kHeaderAvatarRadius = 6;
inline constexpr int kFeedPad = 16;
inline constexpr int kFeedSpacing = 10;
inline constexpr int kEmptyTop = 40;
inline constexpr int kMinGap = 40; // beside a bubble
inline constexpr int kBubblePad = 10;
inline constexpr int kBubbleSpacing = 6;
inline constexpr qreal kBubbleRadius = 8;
inline constexpr qreal kOtherStroke = 0.06;
inline constexpr int kTextSize = 13;
inline constexpr int kArticleSpacing = 8;
inline constexpr int kCoverW = 56;
inline constexpr int kCoverH = 42;
inline constexpr qreal kCoverRadius = 4;
inline constexpr qreal kCoverFill = 0.1;
inline constexpr int kBarPadH = 8;
inline constexpr int kBarPadV = 6;
inline constexpr qreal kBarFill = 0.06;
inline constexpr int kKeyboardW = 44;
inline constexpr int kKeyboardH = 40;
inline constexpr int kBarSymbol = 18;
inline constexpr int kMenuTextSize = 13;
inline constexpr int kMenuPadV = 10;
inline constexpr int kMenuDividerH = 24;
inline constexpr int kBarHintSize = 12;
inline constexpr int kInputSpacing = 8;
inline constexpr int kInputPad = 12;
inline constexpr int kSubmenuMinW = 280, kSubmenuMinH = 200;
} // namespace Session

// The article reader.
namespace Reader {
inline constexpr int kColumnSpacing = 14;
inline constexpr int kColumnPad = 20;
inline constexpr int kTitleSize = 22;
inline constexpr int kAccountSpacing = 8;
inline constexpr int kAccountAvatar = 28;
inline constexpr qreal kAccountAvatarRadius = 6;
inline constexpr int kAccountNameSize = 12;
inline constexpr int kAccountTimeSize = 11;
inline constexpr int kLockSize = 13;
inline constexpr int kLockPad = 10;
inline constexpr qreal kLockRadius = 8;
inline constexpr qreal kLockFill = 0.1;
inline constexpr int kBarSpacing = 16;
inline constexpr int kBarPadH = 20;
inline constexpr int kBarPadV = 12;
inline constexpr int kBarSymbol = 14;
inline constexpr int kViewsSize = 12;
inline constexpr int kCommentsSize = 12;
inline constexpr int kCommentsSpacing = 4;
inline constexpr int kChevronSize = 10;
inline constexpr int kCommentsPadH = 10;
inline constexpr int kCommentsPadV = 6;
inline constexpr qreal kCommentsFill = 0.08;
inline constexpr qreal kCommentsRadius = 6;
inline constexpr int kInitialHTMLHeight = 120;
inline constexpr int kCommentsMinW = 420, kCommentsMinH = 520;
// Articles longer than this are prepared on the thread pool.
inline constexpr qsizetype kLongArticle = 32 * 1024;
} // namespace Reader

// The native article body.
namespace Body {
inline constexpr int kSpacing = 12;
inline constexpr int kLinkSize = 14;
inline constexpr int kProseSize = 14;
inline constexpr int kPlaceholderSize = 13;
inline constexpr int kCoverH = 160;
inline constexpr qreal kRadius = 6;
inline constexpr int kImageMaxH = 420;
// The height a fit-width PictureBox reports while its picture loads. Once the picture has loaded
// it reports the picture's scaled height instead, and once it has failed it reports 0.
inline constexpr int kImageLoadingH = 100;
inline constexpr int kFailureSize = 12;
inline constexpr int kFailureSpacing = 8;
} // namespace Body

// The comment panel.
namespace Comments {
inline constexpr int kRowSpacing = 12;
inline constexpr int kListPadV = 12;
inline constexpr int kRowPadH = 16;
inline constexpr int kRowPadV = 4;
inline constexpr int kRowLineSpacing = 4;
inline constexpr int kNickSize = 12;
inline constexpr int kTimeSize = 10;
inline constexpr int kTextSize = 13;
inline constexpr int kEmptySpacing = 10;
inline constexpr int kEmptySymbol = 28;
inline constexpr int kEmptyText = 13;
inline constexpr int kComposerSpacing = 8;
inline constexpr int kComposerPad = 12;
} // namespace Comments

} // namespace kivo::OfficialAccountStyle
