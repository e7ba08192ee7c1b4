/*
 * Measures and paints one pushed-article row. rowHeight wraps the title to the width left after
 * padding, and after the cover and its gap when the cover URL resolves, then adds the time line
 * and the vertical padding. paint repeats the same wrap on option.rect, centres the title-and-time
 * column vertically, draws the cover box at the right edge and a one-pixel divider on the row's
 * last line. The helpers in the anonymous namespace are shared by both, so measuring and painting
 * use the same sizes, weights and text width.
 */
#include "views/official_account/delegates/mp_pushed_article_delegate.h"

#include "config/app_config.h"
#include "services/store/lists/mp_article_list_model.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QApplication>
#include <QPainter>

namespace kivo {

namespace {

namespace StyleDetail = OfficialAccountStyle::Detail;
namespace W = OfficialAccountWidgets;

// Built from a base font, so measuring and painting get the same pixel size and medium weight.
QFont pushedTitleFont(const QFont& base) {
    return pixelFont(base, StyleDetail::kRowTitleSize, QFont::Medium);
}
QFont pushedTimeFont(const QFont& base) {
    return pixelFont(base, StyleDetail::kRowTimeSize);
}

// An empty optional means the cover role's string did not resolve to a resource URL, and the row
// is laid out with no cover column.
std::optional<QUrl> coverOf(const QModelIndex& index) {
    return AppConfig::resolveResourceURL(index.data(MpArticleListModel::CoverRole).toString());
}

// The row minus padding on both sides, minus the cover and its gap when there is one, floored at 1
// so wrapping never gets a zero or negative width; with, say, rowWidth 400, kRowPadH 16, kCoverW
// 80 and kRowSpacing 12, a row with a cover gets 400 - 32 - 92 = 276.
int pushedTextWidth(int rowWidth, bool cover) {
    return std::max(1, rowWidth - 2 * StyleDetail::kRowPadH -
                           (cover ? StyleDetail::kCoverW + StyleDetail::kRowSpacing : 0));
}

} // namespace

int MpPushedArticleDelegate::rowHeight(const QModelIndex& index, int width) const {
    const QFont base = QApplication::font();
    const bool cover = coverOf(index).has_value();
    const QStringList title = W::wrapLines(index.data(MpArticleListModel::TitleRole).toString(),
                                           pushedTitleFont(base), pushedTextWidth(width, cover));
    // Column height: the wrapped title lines, the gap, then one line of the time font.
    const int column = W::linesHeight(title, pushedTitleFont(base)) +
                       StyleDetail::kRowColumnSpacing + QFontMetrics(pushedTimeFont(base)).height();
    // The taller of cover and column decides, plus the padding above and below and one pixel for
    // the divider that paint draws on the row's bottom line.
    return 2 * StyleDetail::kRowPadV + std::max(cover ? StyleDetail::kCoverH : 0, column) + 1;
}

void MpPushedArticleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QRect row = option.rect;
    // Device pixel ratio for the cover picture; 1.0 when the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const std::optional<QUrl> cover = coverOf(index);
    painter->save();
    // Content height leaves out the divider pixel and both paddings, the inverse of rowHeight's
    // sum.
    const int contentH = row.height() - 1 - 2 * StyleDetail::kRowPadV;
    const int width = pushedTextWidth(row.width(), cover.has_value());
    const QFont title = pushedTitleFont(option.font);
    const QFont time = pushedTimeFont(option.font);
    const QStringList lines =
        W::wrapLines(index.data(MpArticleListModel::TitleRole).toString(), title, width);
    const int columnH =
        W::linesHeight(lines, title) + StyleDetail::kRowColumnSpacing + QFontMetrics(time).height();
    const int left = row.left() + StyleDetail::kRowPadH;
    // Centres the column in the content area: with contentH 80 and columnH 50 the title starts 15
    // pixels below the padding; when the column is the tallest part the offset is 0.
    int y = row.top() + StyleDetail::kRowPadV + (contentH - columnH) / 2;
    painter->setPen(Theme::text());
    W::drawLines(*painter, lines, title, left, y, width);
    y += W::linesHeight(lines, title) + StyleDetail::kRowColumnSpacing;
    painter->setFont(time);
    painter->setPen(Theme::textTertiary());
    painter->drawText(QRect(left, y, width, QFontMetrics(time).height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(MpArticleListModel::CreateTimeRole).toString());
    if (cover) {
        // row.right() is the last pixel inside the rect, hence the +1, so the box ends exactly
        // kRowPadH before the row's edge.
        const QRectF box(row.right() - StyleDetail::kRowPadH - StyleDetail::kCoverW + 1,
                         row.top() + StyleDetail::kRowPadV + (contentH - StyleDetail::kCoverH) / 2,
                         StyleDetail::kCoverW, StyleDetail::kCoverH);
        W::paintPicture(*painter, box, cover, PictureFit::cover, StyleDetail::kCoverRadius,
                        OfficialAccountStyle::greyAt(StyleDetail::kCoverFill),
                        index.data(MpArticleListModel::IdRole).toLongLong(), ratio);
    }
    // The divider sits on the row's last pixel line, indented from the left; it is the extra 1
    // that rowHeight adds.
    painter->fillRect(QRect(row.left() + StyleDetail::kDividerIndent, row.bottom(),
                            row.width() - StyleDetail::kDividerIndent, 1),
                      Theme::separator());
    // Pairs with save() above so the pen and font set here do not carry over to the next row.
    painter->restore();
}

} // namespace kivo
