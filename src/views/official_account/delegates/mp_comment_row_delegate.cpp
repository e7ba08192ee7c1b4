/*
 * Paints comment rows: a header line with the nickname on the left and an optional time on the
 * right, then the comment wrapped over the padded width. rowHeight() wraps the text the same way
 * to measure the row, and estimatedRowHeight() assumes a single text line.
 */
#include "views/official_account/delegates/mp_comment_row_delegate.h"

#include "services/store/lists/mp_comment_list_model.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QApplication>
#include <QPainter>

namespace kivo {

namespace {

namespace StyleComments = OfficialAccountStyle::Comments;
namespace W = OfficialAccountWidgets;

QFont nickFont(const QFont& base) {
    return pixelFont(base, StyleComments::kNickSize, QFont::DemiBold);
}
QFont timeFont(const QFont& base) {
    return pixelFont(base, StyleComments::kTimeSize);
}
QFont textFont(const QFont& base) {
    return pixelFont(base, StyleComments::kTextSize);
}
// The clamp to 1 keeps wrapping and elision from getting a zero or negative width on narrow rows.
int innerWidth(int width) {
    return std::max(1, width - 2 * StyleComments::kRowPadH);
}

} // namespace

int MpCommentRowDelegate::rowHeight(const QModelIndex& index, int width) const {
    const QFont base = QApplication::font();
    const QStringList text = W::wrapLines(index.data(MpCommentListModel::TextRole).toString(),
                                          textFont(base), innerWidth(width));
    // An empty comment still reserves one line of text height, so the row keeps the same minimum
    // as the estimate. paint() draws nothing there.
    const int textH = text.isEmpty() ? QFontMetrics(textFont(base)).height()
                                     : W::linesHeight(text, textFont(base));
    // Measuring uses the application font, while paint() uses option.font. Heights match only
    // while the two fonts agree.
    return 2 * StyleComments::kRowPadV + QFontMetrics(nickFont(base)).height() +
           StyleComments::kRowLineSpacing + textH;
}

int MpCommentRowDelegate::estimatedRowHeight() const {
    const QFont base = QApplication::font();
    return 2 * StyleComments::kRowPadV + QFontMetrics(nickFont(base)).height() +
           StyleComments::kRowLineSpacing + QFontMetrics(textFont(base)).height();
}

void MpCommentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    using Role = MpCommentListModel::Role;
    painter->save();
    const int left = option.rect.left() + StyleComments::kRowPadH;
    const int width = innerWidth(option.rect.width());
    int y = option.rect.top() + StyleComments::kRowPadV;
    const QFont nick = nickFont(option.font);
    const QFont time = timeFont(option.font);
    const QFontMetrics nickMetrics(nick);
    const QString timeText = index.data(Role::TimeRole).toString();
    // The time's width plus an 8-pixel gap is reserved only when there is a time to show.
    const int timeW = timeText.isEmpty() ? 0 : QFontMetrics(time).horizontalAdvance(timeText) + 8;
    painter->setFont(nick);
    painter->setPen(Theme::primaryDark());
    // The nickname is elided to the width left after the time, so the two never overlap. The time
    // is drawn right-aligned in the full-width rect.
    painter->drawText(QRect(left, y, width - timeW, nickMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nickMetrics.elidedText(index.data(Role::NickRole).toString(), Qt::ElideRight,
                                             width - timeW));
    if (!timeText.isEmpty()) {
        painter->setFont(time);
        painter->setPen(Theme::textTertiary());
        painter->drawText(QRect(left, y, width, nickMetrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, timeText);
    }
    y += nickMetrics.height() + StyleComments::kRowLineSpacing;
    const QFont text = textFont(option.font);
    painter->setPen(Theme::text());
    // The text is wrapped again at the same inner width that rowHeight() used, so the drawn lines
    // fill the measured height.
    W::drawLines(*painter, W::wrapLines(index.data(Role::TextRole).toString(), text, width), text,
                 left, y, width);
    painter->restore();
}

} // namespace kivo
