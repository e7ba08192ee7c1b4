/*
 * Paints variable-height article rows for a list view built on MpRowDelegate. Each row has a
 * thumbnail on the left, a title column on the right of at most kTitleLines wrapped lines over a
 * meta line (account name, then the read count), and a one-pixel divider on the row's last pixel.
 * rowHeight() wraps the title at the text width to measure the row, and paint() repeats that wrap
 * to lay out the same column. estimatedRowHeight() gives a cheap figure that skips wrapping.
 */
#include "views/official_account/delegates/mp_article_row_delegate.h"

#include "config/app_config.h"
#include "services/store/lists/mp_article_list_model.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QApplication>
#include <QPainter>

namespace kivo {

namespace {

namespace StyleArticleRow = OfficialAccountStyle::ArticleRow;
namespace W = OfficialAccountWidgets;

QFont titleFont(const QFont& base) {
    return pixelFont(base, StyleArticleRow::kTitleSize, QFont::DemiBold);
}
QFont metaFont(const QFont& base) {
    return pixelFont(base, StyleArticleRow::kMetaSize);
}
// Padding, thumbnail and spacing are taken off the row width, clamped to at least 1, so wrapping
// and elision never get a zero or negative width on a narrow row.
int textWidth(int rowWidth) {
    return std::max(1, rowWidth - 2 * StyleArticleRow::kPadH - StyleArticleRow::kThumbW -
                           StyleArticleRow::kSpacing);
}

} // namespace

// The result is the count followed by a fixed suffix. paint() only calls this for positive counts.
QString MpArticleRowDelegate::readsText(qint64 viewCount) {
    return QString::number(viewCount) + QStringLiteral(" 阅读");
}

int MpArticleRowDelegate::rowHeight(const QModelIndex& index, int width) const {
    // Measuring uses the application font, while paint() uses option.font. Measured and drawn
    // heights agree only while the view's font is the application font.
    const QFont base = QApplication::font();
    const QStringList title =
        W::wrapLines(index.data(MpArticleListModel::TitleRole).toString(), titleFont(base),
                     textWidth(width), StyleArticleRow::kTitleLines);
    const int column = W::linesHeight(title, titleFont(base)) + StyleArticleRow::kColumnSpacing +
                       QFontMetrics(metaFont(base)).height();
    // The row is as tall as the taller of the thumbnail and the text column, plus padding and one
    // pixel for the divider: with padV 12, thumbnail 60 and column 50, the height is 24 + 60 + 1 =
    // 85.
    return 2 * StyleArticleRow::kPadV + std::max(StyleArticleRow::kThumbH, column) + 1;
}

int MpArticleRowDelegate::estimatedRowHeight() const {
    // The estimate assumes the title column is no taller than the thumbnail.
    return 2 * StyleArticleRow::kPadV + StyleArticleRow::kThumbH + 1;
}

QSize MpArticleRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    return {option.rect.width(), rowHeight(index, option.rect.width())};
}

void MpArticleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    using Role = MpArticleListModel::Role;
    const QRect row = option.rect;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    // The content height leaves out the divider pixel and the vertical padding. The thumbnail and
    // the text column are each centred in it.
    const int contentH = row.height() - 1 - 2 * StyleArticleRow::kPadV;
    const QRectF thumb(row.left() + StyleArticleRow::kPadH,
                       row.top() + StyleArticleRow::kPadV +
                           (contentH - StyleArticleRow::kThumbH) / 2,
                       StyleArticleRow::kThumbW, StyleArticleRow::kThumbH);
    const std::optional<QUrl> cover =
        AppConfig::resolveResourceURL(index.data(Role::CoverRole).toString());
    W::paintPicture(*painter, thumb, cover, PictureFit::cover, StyleArticleRow::kThumbRadius,
                    OfficialAccountStyle::greyAt(StyleArticleRow::kThumbFill),
                    index.data(Role::IdRole).toLongLong(), ratio);
    // The document symbol appears only when the row has no resolvable cover. With a cover URL,
    // whatever paintPicture draws stands alone.
    if (!cover) {
        const QPixmap symbol =
            SymbolIcon::pixmap(QStringLiteral("doc.richtext"), StyleArticleRow::kThumbSymbol,
                               Theme::textTertiary(), ratio);
        painter->drawPixmap(QPointF(thumb.center().x() - StyleArticleRow::kThumbSymbol / 2.0,
                                    thumb.center().y() - StyleArticleRow::kThumbSymbol / 2.0),
                            symbol);
    }

    const int left =
        row.left() + StyleArticleRow::kPadH + StyleArticleRow::kThumbW + StyleArticleRow::kSpacing;
    const int width = textWidth(row.width());
    const QFont title = titleFont(option.font);
    const QFont meta = metaFont(option.font);
    const QStringList lines = W::wrapLines(index.data(Role::TitleRole).toString(), title, width,
                                           StyleArticleRow::kTitleLines);
    const int columnH = W::linesHeight(lines, title) + StyleArticleRow::kColumnSpacing +
                        QFontMetrics(meta).height();
    // The text column is centred against the content height, so a one-line title sits mid-row
    // beside a taller thumbnail.
    int y = row.top() + StyleArticleRow::kPadV + (contentH - columnH) / 2;
    painter->setPen(Theme::text());
    W::drawLines(*painter, lines, title, left, y, width);
    y += W::linesHeight(lines, title) + StyleArticleRow::kColumnSpacing;

    painter->setFont(meta);
    const QFontMetrics metrics(meta);
    const QString name = index.data(Role::MpNameRole).toString();
    const qint64 views = index.data(Role::ViewCountRole).toLongLong();
    // A zero or negative count shows no reads text and reserves no space for it.
    const QString reads = views > 0 ? readsText(views) : QString();
    const int readsW =
        reads.isEmpty() ? 0 : metrics.horizontalAdvance(reads) + StyleArticleRow::kMetaSpacing;
    // The name is elided to leave room for the reads, which are drawn right after the shown name,
    // not right-aligned.
    const QString shownName = metrics.elidedText(name, Qt::ElideRight, width - readsW);
    painter->setPen(Theme::textSecondary());
    painter->drawText(QRect(left, y, width, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName);
    if (!reads.isEmpty()) {
        painter->setPen(Theme::textTertiary());
        painter->drawText(
            QRect(left + metrics.horizontalAdvance(shownName) + StyleArticleRow::kMetaSpacing, y,
                  readsW, metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, reads);
    }

    // The divider is drawn on row.bottom(), the pixel that rowHeight's +1 reserves, indented by
    // kDividerIndent.
    painter->fillRect(QRect(row.left() + StyleArticleRow::kDividerIndent, row.bottom(),
                            row.width() - StyleArticleRow::kDividerIndent, 1),
                      Theme::separator());
    painter->restore();
}

} // namespace kivo
