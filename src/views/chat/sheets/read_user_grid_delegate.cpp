/*
 * Paints each cell of the read-users grid: a rounded avatar square centred at the top of the cell,
 * with the nick cut to one line beneath it. Avatars come from the shared avatar image cache. paint
 * first asks the cache's memory for the image; on a miss it starts one asynchronous load per URL,
 * which is tracked in m_loading. URLs whose load came back with a null image go into m_failed and
 * are not asked for again. When a load ends the delegate emits avatarArrived so the grid can be
 * repainted; until then, or after a failure, the cell shows the nick's placeholder letter on the
 * accent colour.
 */
#include "views/chat/sheets/read_user_grid_delegate.h"

#include "services/avatars/avatar_image_cache.h"
#include "views/chat/sheets/read_users_style.h"
#include "views/common/avatar_view.h"
#include "views/common/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {
namespace S = ReadUsersStyle;

// sizeHint, paint and elidedNick all measure with this font, so the cell height, the text
// rectangle and the elision agree.
QFont nickFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(S::kNickSize);
    return font;
}
} // namespace

QString ReadUserGridDelegate::elidedNick(const QString& nick, const QFont& font) {
    return QFontMetrics(nickFont(font)).elidedText(nick, Qt::ElideRight, S::kNickMaxWidth);
}

// The index is ignored, so every cell has the same size. Width is max(48, 56) = 56; height is 48 +
// 6 plus one nick line, e.g. 67 for a 13-pixel line.
QSize ReadUserGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int nick = QFontMetrics(nickFont(option.font)).height();
    return QSize(std::max(S::kAvatarSize, S::kNickMaxWidth),
                 S::kAvatarSize + S::kCellSpacing + nick);
}

// self is a QPointer because the delegate may be destroyed during the await; the null check
// returns before any member is touched. A URL with a good image leaves m_loading, so the next
// paint finds it in memory. A null image moves the URL to m_failed.
QCoro::Task<> ReadUserGridDelegate::load(QPointer<ReadUserGridDelegate> self, QUrl url, int side) {
    const QImage image = co_await AvatarImageCache::shared().image(url, side);
    if (!self) co_return;
    self->m_loading.remove(url);
    if (image.isNull()) self->m_failed.insert(url);
    Q_EMIT self->avatarArrived();
}

void ReadUserGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString nick = index.data(NickRole).toString();
    const QUrl url = index.data(AvatarRole).toUrl();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    const QRect square(cell.center().x() - S::kAvatarSize / 2, cell.top(), S::kAvatarSize,
                       S::kAvatarSize);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(square), S::kAvatarCorner, S::kAvatarCorner);
    painter->setClipPath(clip);
    // The side is in device pixels, e.g. 48 at ratio 2 gives 96, so the cached image matches the
    // screen. The ratio falls back to 1.0 when the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = qRound(S::kAvatarSize * ratio);
    std::optional<QImage> image;
    if (url.isValid()) {
        image = AvatarImageCache::shared().memoryImage(url, side);
        // Starts a load only once per URL: not while one is in flight and never after one failed.
        if (!image && !m_loading.contains(url) && !m_failed.contains(url)) {
            m_loading.insert(url);
            // paint is const but load needs a mutable delegate; the task is not awaited and runs
            // on its own.
            auto* self = const_cast<ReadUserGridDelegate*>(this);
            [[maybe_unused]] auto task = load(QPointer<ReadUserGridDelegate>(self), url, side);
        }
    }
    if (image && !image->isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(square), *image);
    } else {
        // The first character of the nick on the accent colour.
        painter->fillRect(square, Theme::primary());
        QFont letterFont = option.font;
        letterFont.setPixelSize(std::max(1, qRound(AvatarView::kGlyphScale * S::kAvatarSize)));
        letterFont.setWeight(QFont::DemiBold);
        painter->setFont(letterFont);
        painter->setPen(Qt::white);
        painter->drawText(square, Qt::AlignCenter, AvatarView::placeholderLetter(nick));
    }
    // Clipping is turned off so the nick below is not cut to the avatar's rounded square.
    painter->setClipping(false);
    const QFont font = nickFont(option.font);
    painter->setFont(font);
    painter->setPen(Theme::textSecondary());
    // QRect::bottom() is top + height - 1, so the + 1 starts the gap right under the square.
    const QRect text(cell.left(), square.bottom() + 1 + S::kCellSpacing, cell.width(),
                     QFontMetrics(font).height());
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                      elidedNick(nick, option.font));
    painter->restore();
}

} // namespace kivo
