/*
 * Paints each moment card of a list view from a MomentRowLayout that layoutFor builds and caches
 * per moment id. It rebuilds a layout only when the width or the MomentRowContext returned by the
 * context callback changes. sizeHint and paint both go through layoutFor, so measuring a row
 * builds its layout and painting reuses it. Painting translates to the row's top-left and draws
 * the layout's rectangles in row coordinates: avatar, nick, text, photos, video cover, action row
 * and, while the section is open, the comments. Pictures are asked of the optional remote picture
 * loader, keyed by moment id; without a loader, cells show the failed placeholder.
 */
#include "views/moments/delegates/moment_row_delegate.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/store/lists/moment_list_model.h"
#include "views/common/common_style.h"
#include "views/common/row_avatar.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/moments/moments_style.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace kivo {

namespace {

namespace S = MomentsStyle;

// Draws the named symbol as a size×size pixmap centred in box, rendered at the device's pixel
// ratio (1 without a device) so it stays sharp on dense screens. For example, a 40-wide box with
// size 24 puts the pixmap's left edge at box.left()+8.
void paintSymbol(QPainter& painter, const QString& name, const QRect& box, int size,
                 const QColor& colour) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = SymbolIcon::pixmap(name, size, colour, dpr);
    const QRect at(box.left() + (box.width() - size) / 2, box.top() + (box.height() - size) / 2,
                   size, size);
    painter.drawPixmap(at, pixmap);
}

// An action button's label: its symbol and text, centred in its padding.
void paintAction(QPainter& painter, const QRect& button, const QString& symbol, const QString& text,
                 const QColor& colour, const QFont& font) {
    // The symbol takes a kActionSymbolSize-wide strip at the inner left edge, spanning the full
    // inner height. The text, if any, starts after that strip and kActionSpacing.
    const QRect inner =
        button.adjusted(S::kActionPadH, S::kActionPadV, -S::kActionPadH, -S::kActionPadV);
    paintSymbol(painter, symbol,
                QRect(inner.left(), inner.top(), S::kActionSymbolSize, inner.height()),
                S::kActionSymbolSize, colour);
    // A button without text, such as delete, is its symbol alone.
    if (text.isEmpty()) return;
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(inner.adjusted(S::kActionSymbolSize + S::kActionSpacing, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

// The model is held by reference, so it must outlive the delegate. contextOf is called on every
// layout lookup to decide whether the cached layout still holds.
MomentRowDelegate::MomentRowDelegate(MomentListModel& model, ContextOf contextOf, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_contextOf(std::move(contextOf)) {
}

// Finds the row's moment, then the first row listed with the same id, and returns that one. A
// negative rowOf result falls back to the row's own item. Duplicate listings of one id therefore
// draw the first listing's data and share one cached layout.
const MomentItem& MomentRowDelegate::liveItem(int row) const {
    const MomentItem& listed = m_model.at(row);
    const int first = m_model.rowOf(listed.id);
    return first >= 0 ? m_model.at(first) : listed;
}

// Returns null for rows outside the model. Otherwise it reuses the layout cached under the moment
// id when both its width and its context equal the current ones. Any change to either builds a
// fresh layout, counts it in m_made and replaces the cache entry. The returned shared pointer
// keeps the layout alive for the caller even if dropLayout removes it meanwhile.
std::shared_ptr<const MomentRowLayout> MomentRowDelegate::layoutFor(int row, int width) const {
    if (row < 0 || row >= m_model.count()) return {};
    const MomentItem& item = liveItem(row);
    const MomentRowContext context = m_contextOf(item.id);
    auto found = m_layouts.constFind(item.id);
    if (found != m_layouts.cend() && found->width == width && found->context == context)
        return found->layout;
    ++m_made;
    auto layout =
        std::make_shared<const MomentRowLayout>(MomentRowLayout::make(item, width, context));
    m_layouts.insert(item.id, Cached{width, context, layout});
    return layout;
}

// The height comes from the layout made at the option's width; an out-of-range row gives an
// invalid QSize.
QSize MomentRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const auto layout = layoutFor(index.row(), option.rect.width());
    return layout ? layout->size : QSize();
}

// Draws one picture cell clipped to a rounded rectangle. The picture starts as failed, so a cell
// without a URL, or a delegate without a loader, draws the placeholder. Otherwise the loader is
// asked for the picture cover-fitted at the cell's size in device pixels, with rowKey naming the
// card. A loaded, non-null image fills the cell. Anything else gets the dark fill, and, when
// spinner is set, a photo symbol for a failure or an ellipsis for any other state.
void MomentRowDelegate::paintPicture(QPainter& painter, const MomentPictureCell& cell, qreal corner,
                                     qint64 rowKey, bool spinner) const {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(cell.rect), corner, corner);
    // Saving and restoring keeps the clip from leaking into the rest of the card.
    painter.save();
    painter.setClipPath(clip);
    RemotePicture picture;
    picture.state = PictureState::failed;
    if (cell.url && m_pictures) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        picture = m_pictures->picture(*cell.url, cell.rect.size() * dpr, PictureFit::cover, rowKey);
    }
    if (picture.state == PictureState::loaded && !picture.image.isNull()) {
        painter.drawImage(cell.rect, picture.image);
    } else {
        painter.fillRect(cell.rect, CommonStyle::blackAt(S::kPlaceholderOpacity));
        if (picture.state == PictureState::failed && spinner)
            paintSymbol(painter, QStringLiteral("photo"), cell.rect, S::kPhotoSymbolSize,
                        Theme::textTertiary());
        else if (spinner)
            paintSymbol(painter, QStringLiteral("ellipsis"), cell.rect, S::kPhotoSymbolSize,
                        Theme::textTertiary());
    }
    painter.restore();
}

// Everything below is drawn in row coordinates: the layout's rectangles start at 0,0, and the
// translate moves them to the row.
void MomentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto layout = layoutFor(index.row(), option.rect.width());
    if (!layout) return;
    const MomentRowLayout& l = *layout;
    QPainter& p = *painter;
    p.save();
    p.translate(option.rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;

    // The avatar is requested at its size in device pixels, with the view and the loading set held
    // by the delegate. Without a URL, an empty image goes to paintRowAvatar.
    const QImage avatar =
        l.avatarUrl ? rowAvatar(m_view, m_avatarsLoading, *l.avatarUrl, int(S::kAvatarSize * dpr))
                    : QImage();
    paintRowAvatar(p, QRectF(l.avatar), S::kAvatarCorner, avatar);

    p.setFont(l.nickFont);
    p.setPen(Theme::primaryDark());
    p.drawText(l.nick, Qt::AlignLeft | Qt::AlignVCenter, l.nickText);

    // The moment text was already laid out in make, so drawing only places it at textRect.
    if (l.text) {
        p.setPen(Theme::text());
        l.text->draw(&p, l.textRect.topLeft());
    }
    // Only photos pass spinner true. The video cover and comment pictures show just the dark fill
    // while missing.
    for (const MomentPictureCell& cell : l.photos)
        paintPicture(p, cell, S::kPhotoCorner, l.id, true);

    if (!l.video.isEmpty()) {
        // The cover cell is built here from the layout's cover URL and video rectangle.
        paintPicture(p, {l.coverUrl, l.video}, S::kVideoCorner, l.id, false);
        // The play symbol over a soft shadow.
        const QRect play(l.video.center().x() - S::kPlaySymbolSize / 2,
                         l.video.center().y() - S::kPlaySymbolSize / 2, S::kPlaySymbolSize,
                         S::kPlaySymbolSize);
        p.setPen(Qt::NoPen);
        p.setBrush(CommonStyle::blackAt(S::kPlayShadowOpacity / 2));
        // The shadow disc reaches 3 pixels past the symbol on each side, at half of
        // kPlayShadowOpacity.
        p.drawEllipse(play.adjusted(-3, -3, 3, 3));
        paintSymbol(p, QStringLiteral("play.circle.fill"), play, S::kPlaySymbolSize, Qt::white);
    }

    p.setFont(l.timeFont);
    p.setPen(Theme::textTertiary());
    p.drawText(l.time, Qt::AlignLeft | Qt::AlignVCenter, l.timeText);
    // The delete button is drawn only when make placed it, which it does just for the current
    // user's own moments.
    if (!l.deleteButton.isEmpty())
        paintAction(p, l.deleteButton, QStringLiteral("trash"), QString(), Theme::textSecondary(),
                    l.actionFont);
    // The icons follow state: a filled heart in the liked colour when liked, and the comment
    // bubble in the primary colour while the section is open.
    paintAction(p, l.likeButton, l.liked ? QStringLiteral("heart.fill") : QStringLiteral("heart"),
                l.likeText, l.liked ? S::likedColour() : Theme::textSecondary(), l.actionFont);
    paintAction(p, l.commentButton, QStringLiteral("bubble.right"), l.commentText,
                l.showComments ? Theme::primary() : Theme::textSecondary(), l.actionFont);

    // The section holds either the empty note or the comments box; make sets only one of the two.
    if (l.showComments) {
        if (!l.emptyNote.isEmpty()) {
            p.setFont(l.noteFont);
            p.setPen(Theme::textTertiary());
            p.drawText(l.emptyNote, Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("暂无评论，来说两句吧"));
        }
        if (!l.commentsBox.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(CommonStyle::blackAt(S::kCommentFillOpacity));
            p.drawRoundedRect(QRectF(l.commentsBox), S::kCommentCorner, S::kCommentCorner);
            // Only the comments inside the painted area are drawn: a card
            // with thousands of comments paints what shows.
            const QRect clip = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() : QRect();
            for (const MomentCommentLine& line : l.comments) {
                // A line's extent runs from its run to its last picture, which sits lowest. A line
                // whose text is off-screen but whose pictures show is still drawn. With no clip,
                // every line is drawn.
                const QRect whole = line.runRect.united(
                    line.pictures.isEmpty() ? line.runRect : line.pictures.last().rect);
                if (!clip.isEmpty() && !whole.intersects(clip)) continue;
                p.setPen(Theme::text());
                // run() lays the line out on first use when make left it unmeasured, so lines
                // never painted never pay for layout.
                line.run().draw(&p, line.runRect.topLeft());
                p.setFont(l.replyFont);
                p.setPen(Theme::primary());
                p.drawText(line.reply, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("回复"));
                for (const MomentPictureCell& cell : line.pictures)
                    paintPicture(p, cell, S::kCommentPictureCorner, l.id, false);
            }
        }
    }

    // The divider spans the full row width below the card.
    p.fillRect(l.divider, Theme::separator());
    p.restore();
}

} // namespace kivo
