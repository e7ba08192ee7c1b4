/*
 * Paints each channel video card and supplies the geometry that ChannelGridView hit-tests against.
 * The cover and like rectangles come from the same functions that painting uses, so clicks and
 * tooltips land on what is drawn. Wrapped title lines are cached in m_lines by width and title.
 * The fonts are fixed at construction from the application's default font.
 */
#include "views/channels/delegates/channel_card_delegate.h"

#include "config/app_config.h"
#include "services/store/lists/channel_video_list_model.h"
#include "views/channels/channels_style.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_widgets.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {

namespace C = ChannelsStyle::Card;
namespace W = OfficialAccountWidgets;
// Titles are short; the cache is dropped whole past this size.
constexpr int kMaxCachedTitles = 20'000;

QFont titleFontOf(const QFont& base) {
    return pixelFont(base, C::kTitleSize, QFont::Medium);
}
QFont metaFontOf(const QFont& base) {
    return pixelFont(base, C::kMetaSize);
}

} // namespace

ChannelCardDelegate::ChannelCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_titleFont(titleFontOf(QFont()))
    , m_metaFont(metaFontOf(QFont()))
    , m_pictureKey(W::pictureKey()) {
}

int ChannelCardDelegate::cardHeight(const QFont& base) {
    // Sums the fixed pads, cover and spacings with two title line spacings and one meta line. With
    // a line spacing of 17 and a meta height of 13 that is 176 + 34 + 13 = 223.
    return C::kPad + C::kCoverHeight + C::kSpacing +
           QFontMetrics(titleFontOf(base)).lineSpacing() * C::kTitleLines + C::kSpacing +
           QFontMetrics(metaFontOf(base)).height() + C::kPad;
}

QRect ChannelCardDelegate::coverRect(const QRect& card) {
    // Inset by the pad on the left, top and right, at a fixed height; a 240-wide card at (0, 0)
    // gives a 220 by 140 cover at (10, 10).
    return QRect(card.left() + C::kPad, card.top() + C::kPad, card.width() - 2 * C::kPad,
                 C::kCoverHeight);
}

QString ChannelCardDelegate::titleText(const QString& title) {
    return title.isEmpty() ? QStringLiteral("未命名视频") : title;
}

QString ChannelCardDelegate::likeLabel(const QModelIndex& index) const {
    return QString::number(index.data(ChannelVideoListModel::LikeCountRole).toLongLong());
}

QRect ChannelCardDelegate::likeRect(const QRect& card, const QModelIndex& index) const {
    const QFontMetrics metrics(m_metaFont);
    const int height = metrics.height();
    // Heart width plus half the meta spacing plus the count's text advance, so the area grows with
    // the number.
    const int width =
        C::kLikeSymbol + C::kMetaSpacing / 2 + metrics.horizontalAdvance(likeLabel(index));
    // QRect::bottom is the last pixel row, so this is the last row inside the bottom pad, and the
    // rect's own bottom lands on it.
    const int bottom = card.bottom() - C::kPad;
    // A little slack around the label, so the heart is easy to hit.
    return QRect(card.right() - C::kPad - width, bottom - height + 1, width, height)
        .adjusted(-6, -4, 4, 4);
}

// Width is the minimum column and height the same fixed card height the grid is given.
QSize ChannelCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {ChannelsStyle::Feed::kMinColumn, cardHeight(option.font)};
}

QStringList ChannelCardDelegate::titleLines(const QString& title, int width) const {
    // The width is part of the key, so the same title wrapped at another column width is cached
    // separately.
    const QString key = QString::number(width) + u'\n' + title;
    if (const auto it = m_lines.constFind(key); it != m_lines.constEnd()) return *it;
    // Past the limit the whole cache is emptied rather than trimmed, then refilled as cards
    // repaint.
    if (m_lines.size() > kMaxCachedTitles) m_lines.clear();
    const QStringList lines = W::wrapLines(title, m_titleFont, width, C::kTitleLines);
    m_lines.insert(key, lines);
    return lines;
}

void ChannelCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    using Role = ChannelVideoListModel::Role;
    const QRect card = option.rect;
    // Pixmaps are rendered at the device's pixel ratio, or at 1 when the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // A soft shadow under the white card.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), C::kRadius, C::kRadius);
    // Halos at steps 6, 4 and 2 each grow the card by half the step on every side and shift down
    // by kShadowY; the white card then covers their middles.
    for (int step = C::kShadowRadius; step > 0; step -= 2) {
        QPainterPath halo;
        halo.addRoundedRect(QRectF(card).adjusted(-step / 2.0, -step / 2.0 + C::kShadowY,
                                                  step / 2.0, step / 2.0 + C::kShadowY),
                            C::kRadius + step / 2.0, C::kRadius + step / 2.0);
        painter->fillPath(halo, ChannelsStyle::blackAt(C::kShadowOpacity / 3));
    }
    painter->fillPath(shape, Qt::white);

    const QRect cover = coverRect(card);
    W::paintPicture(*painter, cover,
                    AppConfig::resolveResourceURL(index.data(Role::CoverRole).toString()),
                    PictureFit::cover, C::kCoverRadius, ChannelsStyle::greyAt(C::kCoverFillOpacity),
                    m_pictureKey, ratio);
    const QRect play(cover.center().x() - C::kPlaySymbol / 2,
                     cover.center().y() - C::kPlaySymbol / 2, C::kPlaySymbol, C::kPlaySymbol);
    const QPixmap shadow = SymbolIcon::pixmap(QStringLiteral("play.circle.fill"), C::kPlaySymbol,
                                              ChannelsStyle::blackAt(C::kPlayShadowOpacity), ratio);
    // The dark copy drawn one pixel lower under the white icon acts as its drop shadow.
    painter->drawPixmap(play.translated(0, 1), shadow);
    painter->drawPixmap(play, SymbolIcon::pixmap(QStringLiteral("play.circle.fill"), C::kPlaySymbol,
                                                 ChannelsStyle::whiteAt(C::kPlayOpacity), ratio));

    const int inner = card.width() - 2 * C::kPad;
    painter->setFont(m_titleFont);
    painter->setPen(Theme::text());
    const QStringList lines = titleLines(titleText(index.data(Role::TitleRole).toString()), inner);
    W::drawLines(*painter, lines, m_titleFont, card.left() + C::kPad,
                 cover.bottom() + 1 + C::kSpacing, inner);

    const bool liked = index.data(Role::LikedRole).toBool();
    const QColor metaColour = liked ? ChannelsStyle::kLikeRed : Theme::textSecondary();
    // The slack that likeRect adds for hit testing is taken off again, giving the rectangle the
    // heart and count are laid out in.
    const QRect like = likeRect(card, index).adjusted(6, 4, -4, -4);
    const QRect heart(like.left(), like.center().y() - C::kLikeSymbol / 2, C::kLikeSymbol,
                      C::kLikeSymbol);
    painter->drawPixmap(
        heart, SymbolIcon::pixmap(liked ? QStringLiteral("heart.fill") : QStringLiteral("heart"),
                                  C::kLikeSymbol, metaColour, ratio));
    painter->setFont(m_metaFont);
    painter->setPen(metaColour);
    painter->drawText(QRect(heart.right() + 1 + C::kMetaSpacing / 2, like.top(),
                            like.right() - heart.right(), like.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, likeLabel(index));

    painter->setPen(Theme::textSecondary());
    // The nickname fills from the left pad to 8 pixels short of the like area, on the same row.
    const QRect nick(card.left() + C::kPad, like.top(), like.left() - card.left() - C::kPad - 8,
                     like.height());
    const QString nickText = QFontMetrics(m_metaFont)
                                 .elidedText(index.data(Role::NickRole).toString(), Qt::ElideRight,
                                             std::max(0, nick.width()));
    painter->drawText(nick, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, nickText);
    painter->restore();
}

} // namespace kivo
