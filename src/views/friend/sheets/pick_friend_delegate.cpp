/*
 * Paints each row of the friend picker from the view's model data and a live reference to the
 * ticked-uid set, so a repaint always shows the current ticks. The delegate is parented to its
 * view. Avatars come through rowAvatar, which is given the view and the m_loading set that
 * persists across paints.
 */
#include "views/friend/sheets/pick_friend_delegate.h"

#include "config/app_config.h"
#include "services/store/lists/friend_list_model.h"
#include "views/common/avatar_view.h"
#include "views/common/row_avatar.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/friend/friend_style.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kivo {

using namespace FriendStyle;

// The set is held by reference, so whoever owns it must keep it alive longer than the delegate.
PickFriendDelegate::PickFriendDelegate(const QSet<qint64>& selected, QAbstractItemView& view)
    : QStyledItemDelegate(&view)
    , m_selected(selected)
    , m_view(&view) {
}

QSize PickFriendDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The row height is the avatar plus vertical padding on both sides plus 4, and the width
    // follows the view.
    return {option.rect.width(), kPickAvatar + 2 * kRowPadV + 4};
}

void PickFriendDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    // With no paint device the ratio falls back to 1, so the mark and avatar are requested at
    // point size.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A row counts as ticked when its IdRole uid is in the shared set, whatever the current search
    // shows.
    const bool ticked = m_selected.contains(index.data(FriendListModel::IdRole).toLongLong());
    const QPixmap mark = SymbolIcon::pixmap(
        ticked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), kPickMarkSize,
        ticked ? Theme::primary() : Theme::textSecondary(), ratio);
    int x = rect.left() + kHeaderPad;
    painter->drawPixmap(x, rect.center().y() - kPickMarkSize / 2, mark);
    x += kPickMarkSize + kRowSpacing;

    const QRectF square(x, rect.center().y() - kPickAvatar / 2.0, kPickAvatar, kPickAvatar);
    QImage avatar;
    // A fetch happens only for a resolvable avatar path; otherwise the image stays null and
    // paintRowAvatar gets an empty image.
    if (const auto url =
            AppConfig::resolveResourceURL(index.data(FriendListModel::AvatarRole).toString()))
        avatar = rowAvatar(m_view, m_loading, *url, int(std::ceil(kPickAvatar * ratio)));
    paintRowAvatar(*painter, square, kRowAvatarCorner, avatar);
    x += kPickAvatar + kRowSpacing;
    painter->setPen(Theme::text());
    // The width is clamped at zero so a very narrow row gives an empty text rect, not a negative
    // one.
    const QRect text(x, rect.top(), std::max(0, rect.right() - kHeaderPad - x), rect.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideRight, text.width()));
    painter->restore();
}

} // namespace kivo
