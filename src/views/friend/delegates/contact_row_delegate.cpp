/*
 * Paints one contacts-list row: a selection tint, a rounded avatar on the left, and a name with an
 * optional signature line below it, the two centred as one block. Every row has the same height,
 * built from the avatar size plus vertical padding and independent of content. The avatar path and
 * the signature are read from the model roles given at construction, and a negative sign role
 * means name-only rows. Avatar images come through rowAvatar, which is given the view and the
 * delegate's m_loading state.
 */
#include "views/friend/delegates/contact_row_delegate.h"

#include "config/app_config.h"
#include "views/common/avatar_view.h"
#include "views/common/row_avatar.h"
#include "views/common/theme.h"
#include "views/friend/friend_style.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kivo {

using namespace FriendStyle;

namespace {

constexpr qreal kSelectedOpacity = 0.12; // of the accent

// The font is built once on first use and shared by every paint call.
const QFont& nameFont() {
    static const QFont font = [] {
        QFont f;
        f.setPixelSize(kRowNameSize);
        f.setWeight(QFont::Medium);
        return f;
    }();
    return font;
}

const QFont& signFont() {
    static const QFont font = [] {
        QFont f;
        f.setPixelSize(kRowSignSize);
        return f;
    }();
    return font;
}

} // namespace

// Parenting the delegate to the view ties its lifetime to the view. The view pointer is kept for
// avatar loading.
ContactRowDelegate::ContactRowDelegate(int avatarRole, int signRole, QAbstractItemView& view)
    : QStyledItemDelegate(&view)
    , m_avatarRole(avatarRole)
    , m_signRole(signRole)
    , m_view(&view) {
}

// With a 40 px avatar and 12 px padding above and below, every row is 64 px tall.
int ContactRowDelegate::rowHeight() {
    return kRowAvatar + 2 * kRowPadV;
}

QSize ContactRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight()};
}

// The image is requested in device pixels, rounded up: a 40 px avatar at ratio 1.5 asks for 60. A
// path that does not resolve yields a null image.
QImage ContactRowDelegate::avatarFor(const QString& path, qreal ratio) const {
    const std::optional<QUrl> url = AppConfig::resolveResourceURL(path);
    if (!url) return {};
    return rowAvatar(m_view, m_loading, *url, int(std::ceil(kRowAvatar * ratio)));
}

void ContactRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRect rect = option.rect;
    if (option.state & QStyle::State_Selected) {
        QColor tint = Theme::primary();
        tint.setAlphaF(float(kSelectedOpacity));
        painter->fillRect(rect, tint);
    }
    // Falls back to ratio 1 when the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF square(rect.left() + kRowPadH, rect.top() + kRowPadV, kRowAvatar, kRowAvatar);
    paintRowAvatar(*painter, square, kRowAvatarCorner,
                   avatarFor(index.data(m_avatarRole).toString(), ratio));

    const int textLeft = int(square.right()) + kRowSpacing;
    // Clamped at zero so that a very narrow row gives no negative width to the text rects or to
    // elidedText.
    const int textWidth = std::max(0, rect.right() - kRowPadH - textLeft);
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString sign = m_signRole >= 0 ? index.data(m_signRole).toString() : QString();
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics signMetrics(signFont());
    // For a 64 px row, a 20 px name, a 17 px sign and 4 px spacing, the block is 41, so the name
    // starts 11 px below the row top.
    int block = nameMetrics.height();
    if (!sign.isEmpty()) block += kRowLineSpacing + signMetrics.height();
    int y = rect.top() + (rect.height() - block) / 2;
    painter->setFont(nameFont());
    painter->setPen(Theme::text());
    painter->drawText(QRect(textLeft, y, textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, textWidth));
    if (!sign.isEmpty()) {
        y += nameMetrics.height() + kRowLineSpacing;
        painter->setFont(signFont());
        painter->setPen(Theme::textSecondary());
        painter->drawText(QRect(textLeft, y, textWidth, signMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          signMetrics.elidedText(sign, Qt::ElideRight, textWidth));
    }
    // Restoring undoes the hints, font and pen set above, so the next row starts from the view's
    // own painter state.
    painter->restore();
}

} // namespace kivo
