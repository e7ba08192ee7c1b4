#include "views/official_account/delegates/mp_pushed_article_delegate.h"

#include "app/theme.h"
#include "config/app_config.h"
#include "services/store/lists/mp_article_list_model.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QApplication>
#include <QPainter>

namespace kivo {

namespace {

namespace S = OfficialAccountStyle::Detail;
namespace W = OfficialAccountWidgets;

QFont titleFont(const QFont& base) {
    return W::pixelFont(base, S::kRowTitleSize, QFont::Medium);
}
QFont timeFont(const QFont& base) {
    return W::pixelFont(base, S::kRowTimeSize);
}

std::optional<QUrl> coverOf(const QModelIndex& index) {
    return AppConfig::resolveResourceURL(index.data(MpArticleListModel::CoverRole).toString());
}

int textWidth(int rowWidth, bool cover) {
    return std::max(1, rowWidth - 2 * S::kRowPadH - (cover ? S::kCoverW + S::kRowSpacing : 0));
}

} // namespace

int MpPushedArticleDelegate::rowHeight(const QModelIndex& index, int width) const {
    const QFont base = QApplication::font();
    const bool cover = coverOf(index).has_value();
    const QStringList title = W::wrapLines(index.data(MpArticleListModel::TitleRole).toString(),
                                           titleFont(base), textWidth(width, cover));
    const int column = W::linesHeight(title, titleFont(base)) + S::kRowColumnSpacing +
                       QFontMetrics(timeFont(base)).height();
    return 2 * S::kRowPadV + std::max(cover ? S::kCoverH : 0, column) + 1;
}

void MpPushedArticleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QRect row = option.rect;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const std::optional<QUrl> cover = coverOf(index);
    painter->save();
    const int contentH = row.height() - 1 - 2 * S::kRowPadV;
    const int width = textWidth(row.width(), cover.has_value());
    const QFont title = titleFont(option.font);
    const QFont time = timeFont(option.font);
    const QStringList lines =
        W::wrapLines(index.data(MpArticleListModel::TitleRole).toString(), title, width);
    const int columnH =
        W::linesHeight(lines, title) + S::kRowColumnSpacing + QFontMetrics(time).height();
    const int left = row.left() + S::kRowPadH;
    int y = row.top() + S::kRowPadV + (contentH - columnH) / 2;
    painter->setPen(Theme::text());
    W::drawLines(*painter, lines, title, left, y, width);
    y += W::linesHeight(lines, title) + S::kRowColumnSpacing;
    painter->setFont(time);
    painter->setPen(Theme::textTertiary());
    painter->drawText(QRect(left, y, width, QFontMetrics(time).height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(MpArticleListModel::CreateTimeRole).toString());
    if (cover) {
        const QRectF box(row.right() - S::kRowPadH - S::kCoverW + 1,
                         row.top() + S::kRowPadV + (contentH - S::kCoverH) / 2, S::kCoverW,
                         S::kCoverH);
        W::paintPicture(*painter, box, cover, PictureFit::cover, S::kCoverRadius,
                        OfficialAccountStyle::greyAt(S::kCoverFill),
                        index.data(MpArticleListModel::IdRole).toLongLong(), ratio);
    }
    painter->fillRect(
        QRect(row.left() + S::kDividerIndent, row.bottom(), row.width() - S::kDividerIndent, 1),
        Theme::separator());
    painter->restore();
}

} // namespace kivo
