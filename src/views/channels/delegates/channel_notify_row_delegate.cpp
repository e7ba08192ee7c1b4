/*
 * Lays out and paints one notice row for an MpRowListView: a rounded avatar at the left, then a
 * text column with an elided title line, an optional wrapped preview and an optional time.
 * rowHeight and paint add up the text height from the same roles and fonts, so the painted column
 * is centred in the height the view measured. Avatars come from rowAvatar, which is given the view
 * and the m_loading set that persists across paints.
 */
#include "views/channels/delegates/channel_notify_row_delegate.h"

#include "services/store/lists/channel_notify_list_model.h"
#include "views/channels/channels_style.h"
#include "views/common/plain_label.h"
#include "views/common/row_avatar.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_widgets.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

namespace kivo {

namespace {
namespace N = ChannelsStyle::Notify;
namespace W = OfficialAccountWidgets;
using Role = ChannelNotifyListModel::Role;
} // namespace

ChannelNotifyRowDelegate::ChannelNotifyRowDelegate(QAbstractItemView* view)
    : MpRowDelegate(view)
    , m_view(view)
    , m_titleFont(pixelFont(QFont(), N::kTitleSize))
    , m_previewFont(pixelFont(QFont(), N::kPreviewSize))
    , m_timeFont(pixelFont(QFont(), N::kTimeSize)) {
}

// The text column is the row width less both side paddings, the avatar and the gap after it. The
// floor of 1 keeps wrapping and eliding from getting zero or negative widths on very narrow rows.
int ChannelNotifyRowDelegate::textWidth(int rowWidth) const {
    return std::max(1, rowWidth - 2 * N::kRowPadH - N::kAvatar - N::kRowSpacing);
}

// This fixed guess for unmeasured rows is the avatar, the vertical padding and the same 8 pixels
// of slack that rowHeight adds.
int ChannelNotifyRowDelegate::estimatedRowHeight() const {
    return N::kAvatar + 2 * N::kRowPadV + 8;
}

// The height is the taller of the avatar and the text stack, plus padding and 8 pixels. Each
// optional line adds kLineSpacing before itself, so a title-only notice has no spacing.
int ChannelNotifyRowDelegate::rowHeight(const QModelIndex& index, int width) const {
    const int inner = textWidth(width);
    int text = QFontMetrics(m_titleFont).height();
    const QString preview = index.data(Role::PreviewRole).toString();
    if (!preview.isEmpty())
        text += N::kLineSpacing +
                W::linesHeight(W::wrapLines(preview, m_previewFont, inner, N::kPreviewLines),
                               m_previewFont);
    if (index.data(Role::HasTimeRole).toBool())
        text += N::kLineSpacing + QFontMetrics(m_timeFont).height();
    return std::max(N::kAvatar, text) + 2 * N::kRowPadV + 8;
}

void ChannelNotifyRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QRect row = option.rect;
    const int inner = textWidth(row.width());
    // Centring uses the height rowHeight measured, not the rect's own height.
    const int height = rowHeight(index, row.width());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The avatar is requested at device scale so it stays sharp on high-density screens. Without a
    // paint device the ratio falls back to 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF avatar(row.left() + N::kRowPadH, row.top() + (height - N::kAvatar) / 2.0,
                        N::kAvatar, N::kAvatar);
    const QUrl url = index.data(Role::AvatarRole).toUrl();
    // An invalid URL skips loading and gives paintRowAvatar a null image.
    const QImage image =
        url.isValid() ? rowAvatar(m_view, m_loading, url, qRound(N::kAvatar * ratio)) : QImage();
    paintRowAvatar(*painter, avatar, N::kAvatarRadius, image);

    const int x = int(avatar.right()) + 1 + N::kRowSpacing;
    QStringList preview;
    const QString previewText = index.data(Role::PreviewRole).toString();
    if (!previewText.isEmpty())
        preview = W::wrapLines(previewText, m_previewFont, inner, N::kPreviewLines);
    const bool hasTime = index.data(Role::HasTimeRole).toBool();
    int textHeight = QFontMetrics(m_titleFont).height();
    // This is the same sum as in rowHeight, using the preview already wrapped, so the text block
    // sits centred in the row.
    if (!preview.isEmpty()) textHeight += N::kLineSpacing + W::linesHeight(preview, m_previewFont);
    if (hasTime) textHeight += N::kLineSpacing + QFontMetrics(m_timeFont).height();
    int y = row.top() + (height - textHeight) / 2;

    painter->setPen(Theme::text());
    const QString title =
        QFontMetrics(m_titleFont)
            .elidedText(index.data(Role::TitleRole).toString(), Qt::ElideRight, inner);
    W::drawLines(*painter, {title}, m_titleFont, x, y, inner);
    y += QFontMetrics(m_titleFont).height();
    if (!preview.isEmpty()) {
        y += N::kLineSpacing;
        painter->setPen(Theme::textSecondary());
        W::drawLines(*painter, preview, m_previewFont, x, y, inner);
        y += W::linesHeight(preview, m_previewFont);
    }
    if (hasTime) {
        y += N::kLineSpacing;
        painter->setPen(Theme::textTertiary());
        W::drawLines(*painter, {index.data(Role::TimeRole).toString()}, m_timeFont, x, y, inner);
    }
    painter->restore();
}

} // namespace kivo
