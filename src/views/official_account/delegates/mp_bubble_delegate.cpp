/*
 * Lays out and paints chat-style bubbles for a list built on MpRowDelegate. layoutOf() is the
 * single measurement step: it picks the font, decides whether a cover is shown, wraps the text and
 * sizes the bubble from the row width. rowHeight(), bubbleRect() and paint() all call it, so
 * height, position and drawing come from the same numbers. Rows marked as the user's are
 * right-aligned and accent-filled, and the others are left-aligned, white and outlined.
 */
#include "views/official_account/delegates/mp_bubble_delegate.h"

#include "config/app_config.h"
#include "services/store/lists/mp_feed_item_list_model.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {

namespace StyleSession = OfficialAccountStyle::Session;
namespace W = OfficialAccountWidgets;

// This is the result of one layoutOf() call. Each caller uses only the parts it needs.
struct BubbleLayout {
    QSize bubble;       // the bubble's size
    bool cover = false; // an article with a cover picture
    QStringList lines;  // the text, broken into lines
    QFont font;
    // This holds the widest wrapped line plus one pixel, never more than the wrap width.
    int textWidth = 0;
};

// The bubble width follows the widest wrapped line, not the row width, so short messages give
// narrow bubbles.
BubbleLayout layoutOf(const QModelIndex& index, int rowWidth, const QFont& base) {
    using Role = MpFeedItemListModel::Role;
    BubbleLayout out;
    const bool article = index.data(Role::IsArticleRole).toBool();
    out.font = pixelFont(base, StyleSession::kTextSize, article ? QFont::Medium : QFont::Normal);
    // A cover is shown only for articles whose cover URL resolves. Non-article rows never reserve
    // cover room.
    out.cover = article &&
                AppConfig::resolveResourceURL(index.data(Role::CoverRole).toString()).has_value();
    const int coverRoom = out.cover ? StyleSession::kCoverW + StyleSession::kArticleSpacing : 0;
    // kMinGap is always left free beside the bubble, and the result is clamped to 1: a 400-pixel
    // row with a gap of 60, padding of 12 and no cover wraps at 400 - 60 - 24 = 316.
    const int maxText =
        std::max(1, rowWidth - StyleSession::kMinGap - 2 * StyleSession::kBubblePad - coverRoom);
    out.lines = W::wrapLines(index.data(Role::DisplayTextRole).toString(), out.font, maxText);
    const QFontMetrics metrics(out.font);
    for (const QString& line : std::as_const(out.lines))
        out.textWidth = std::max(out.textWidth, metrics.horizontalAdvance(line));
    // The +1 is capped, so a line already as wide as maxText stays at maxText.
    out.textWidth = std::min(out.textWidth + 1, maxText);
    int contentH = W::linesHeight(out.lines, out.font);
    // With a cover, the bubble is at least as tall as the cover even for a one-line title.
    if (out.cover) contentH = std::max(contentH, StyleSession::kCoverH);
    out.bubble = QSize(coverRoom + out.textWidth + 2 * StyleSession::kBubblePad,
                       contentH + 2 * StyleSession::kBubblePad);
    return out;
}

} // namespace

int MpBubbleDelegate::rowHeight(const QModelIndex& index, int width) const {
    // The row height equals the bubble height. No spacing between rows is added here.
    return layoutOf(index, width, QApplication::font()).bubble.height();
}

int MpBubbleDelegate::estimatedRowHeight() const {
    // The estimate is a one-line text bubble with no cover.
    return QFontMetrics(pixelFont(QApplication::font(), StyleSession::kTextSize)).height() +
           2 * StyleSession::kBubblePad;
}

QRect MpBubbleDelegate::bubbleRect(const QModelIndex& index, const QRect& row) {
    // This measures with the application font, as rowHeight() does, while paint() uses
    // option.font. They agree only while these fonts match.
    const BubbleLayout layout = layoutOf(index, row.width(), QApplication::font());
    const bool mine = index.data(MpFeedItemListModel::IsMineRole).toBool();
    // row.right() + 1 is the first pixel past the row, so subtracting the width makes the bubble
    // flush right: a row from 0 to 399 with a 150-pixel bubble gives x = 250.
    const int x = mine ? row.right() + 1 - layout.bubble.width() : row.left();
    return QRect(QPoint(x, row.top()), layout.bubble);
}

void MpBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    using Role = MpFeedItemListModel::Role;
    const BubbleLayout layout = layoutOf(index, option.rect.width(), option.font);
    const bool mine = index.data(Role::IsMineRole).toBool();
    const bool article = index.data(Role::IsArticleRole).toBool();
    const int x = mine ? option.rect.right() + 1 - layout.bubble.width() : option.rect.left();
    const QRectF bubble(QPointF(x, option.rect.top()), QSizeF(layout.bubble));
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel outline on whole pixels inside the bubble.
    shape.addRoundedRect(bubble.adjusted(0.5, 0.5, -0.5, -0.5), StyleSession::kBubbleRadius,
                         StyleSession::kBubbleRadius);
    painter->fillPath(shape, mine ? Theme::primary() : QColor(Qt::white));
    // Only the account's bubbles get an outline. The user's are set apart by the accent fill
    // alone.
    if (!mine) {
        painter->setPen(QPen(OfficialAccountStyle::blackAt(StyleSession::kOtherStroke), 1));
        painter->drawPath(shape);
    }
    int left = int(bubble.left()) + StyleSession::kBubblePad;
    const int top = int(bubble.top()) + StyleSession::kBubblePad;
    const int contentH = layout.bubble.height() - 2 * StyleSession::kBubblePad;
    if (layout.cover) {
        const QRectF box(left, top + (contentH - StyleSession::kCoverH) / 2.0,
                         StyleSession::kCoverW, StyleSession::kCoverH);
        W::paintPicture(*painter, box,
                        AppConfig::resolveResourceURL(index.data(Role::CoverRole).toString()),
                        PictureFit::cover, StyleSession::kCoverRadius,
                        OfficialAccountStyle::greyAt(StyleSession::kCoverFill),
                        index.data(Role::IdRole).toLongLong(), ratio);
        left += StyleSession::kCoverW + StyleSession::kArticleSpacing;
    }
    const int textH = W::linesHeight(layout.lines, layout.font);
    // White text is used only for the user's non-article bubbles. Article bubbles keep the theme
    // text colour on either fill.
    painter->setPen(mine && !article ? QColor(Qt::white) : Theme::text());
    W::drawLines(*painter, layout.lines, layout.font, left,
                 layout.cover ? top + (contentH - textH) / 2 : top, layout.textWidth);
    painter->restore();
}

} // namespace kivo
