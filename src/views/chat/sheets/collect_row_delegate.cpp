/*
 * Paints each favourite row of a list view from the model's thumbnail, title and time roles. The
 * row height comes from fonts and style constants alone, never from the data. paint lays out the
 * thumbnail, the wrapped title and the elided time inside the padded row, and centres the text
 * block vertically.
 */
#include "views/chat/sheets/collect_row_delegate.h"

#include "services/store/lists/collected_message_list_model.h"
#include "views/chat/emoji/delegates/sticker_picture.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"

#include <QPainter>

namespace kivo {

namespace {

namespace StyleFavourites = EmojiStyle::Favourites;

// Height of the tallest possible text block: the title's maximum lines times its line spacing,
// plus the gap, plus one caption line. With 2 lines at 18 px spacing, a gap of 4 and a caption of
// 15, that is 36 + 4 + 15 = 55.
int favouriteTextHeight(const QFont& base) {
    const QFontMetrics title(pixelFont(base, StyleFavourites::kTitleSize, base.weight()));
    const QFontMetrics caption(pixelFont(base, StyleFavourites::kCaptionSize, base.weight()));
    return StyleFavourites::kTitleLines * title.lineSpacing() + StyleFavourites::kLineSpacing +
           caption.height();
}

} // namespace

CollectRowDelegate::CollectRowDelegate(RemotePictureLoader* loader, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_loader(loader) {
}

int CollectRowDelegate::rowHeight(const QFont& base) {
    // Padding above and below plus whichever is taller, thumbnail or text block; with padding 8,
    // thumbnail 48 and text 55, the row is 16 + 55 = 71.
    return 2 * StyleFavourites::kRowPadV +
           std::max(StyleFavourites::kThumb, favouriteTextHeight(base));
}

QSize CollectRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The index is ignored, so for a given font every row has the same height, which is what
    // setUniformItemSizes in the list relies on.
    return {option.rect.width(), rowHeight(option.font)};
}

void CollectRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    using Role = CollectedMessageListModel::Role;
    // Insets by the margin on the sides and by the row padding top and bottom, the same padding
    // that rowHeight counts.
    const QRect row = option.rect.adjusted(StyleFavourites::kMargin, StyleFavourites::kRowPadV,
                                           -StyleFavourites::kMargin, -StyleFavourites::kRowPadV);
    int left = row.left();
    const QUrl thumb = index.data(Role::ThumbRole).toUrl();
    // When the URL is not valid, no thumbnail is drawn and the text starts at the row's left edge.
    if (thumb.isValid()) {
        // The top is the row centre minus half the thumbnail, plus half a pixel; with centre 40
        // and thumbnail 48 that gives 40 - 24 + 0.5 = 16.5.
        const QRectF box(left, row.center().y() - StyleFavourites::kThumb / 2.0 + 0.5,
                         StyleFavourites::kThumb, StyleFavourites::kThumb);
        paintStickerPicture(*painter, box, thumb, StyleFavourites::kThumbRadius, m_loader);
        left += StyleFavourites::kThumb + StyleFavourites::kRowSpacing;
    }
    const QFont titleFont =
        pixelFont(option.font, StyleFavourites::kTitleSize, option.font.weight());
    const QFont captionFont =
        pixelFont(option.font, StyleFavourites::kCaptionSize, option.font.weight());
    const QFontMetrics titleMetrics(titleFont);
    const QString time = index.data(Role::TimeRole).toString();
    const int width = row.right() - left;

    // The title wraps to at most two lines; the block sits centred.
    const QString title = index.data(Role::TitleRole).toString();
    // Measures the title wrapped at any character within the width, so its real height is known
    // before the block is centred.
    const QRect titleBounds = titleMetrics.boundingRect(
        QRect(0, 0, width, StyleFavourites::kTitleLines * titleMetrics.lineSpacing()),
        Qt::TextWrapAnywhere, title);
    // A title needing more lines than allowed reports a taller bound; the cap keeps the block at
    // the maximum line count.
    const int titleHeight =
        std::min(titleBounds.height(), StyleFavourites::kTitleLines * titleMetrics.lineSpacing());
    const int captionHeight =
        time.isEmpty() ? 0 : StyleFavourites::kLineSpacing + QFontMetrics(captionFont).height();
    // With centre 40, title 36 and caption 19, the block starts at 40 - 55 / 2 = 40 - 27 = 13.
    int y = row.center().y() - (titleHeight + captionHeight) / 2;

    painter->save();
    // The clip stops any lines past the cap from painting over the caption.
    painter->setClipRect(QRect(left, y, width, titleHeight));
    painter->setFont(titleFont);
    painter->setPen(Theme::text());
    painter->drawText(QRect(left, y, width, titleHeight), Qt::AlignLeft | Qt::TextWrapAnywhere,
                      title);
    painter->restore();
    if (!time.isEmpty()) {
        y += titleHeight + StyleFavourites::kLineSpacing;
        painter->save();
        painter->setFont(captionFont);
        painter->setPen(Theme::textSecondary());
        painter->drawText(QRect(left, y, width, QFontMetrics(captionFont).height()),
                          Qt::AlignLeft | Qt::TextSingleLine,
                          QFontMetrics(captionFont).elidedText(time, Qt::ElideRight, width));
        painter->restore();
    }
}

} // namespace kivo
