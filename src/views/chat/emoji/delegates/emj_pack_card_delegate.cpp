/*
 * Paints sticker-pack cards in two looks. packCardMetrics gives the cover size, corner radius,
 * spacing and name size for a look, so cardHeight, sizeHint and paint all work from the same
 * numbers. paint draws the cover through paintStickerPicture with the delegate's loader, then, in
 * the store look, the badge of an installed pack, then the pack's name elided on one line under
 * the cover.
 */
#include "views/chat/emoji/delegates/emj_pack_card_delegate.h"

#include "services/store/lists/emj_pack_list_model.h"
#include "views/chat/emoji/delegates/sticker_picture.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {

struct PackCardMetrics {
    int cover = 0;
    qreal radius = 0;
    int spacing = 0;
    int nameSize = 0;
};

PackCardMetrics packCardMetrics(EmjPackCardDelegate::Look look) {
    namespace Mine = EmojiStyle::Mine;
    namespace Store = EmojiStyle::Store;
    // Only installedRow takes the Mine numbers; every other look takes the Store ones.
    if (look == EmjPackCardDelegate::Look::installedRow)
        return {Mine::kCardCover, Mine::kCardRadius, Mine::kCardStackSpacing, Mine::kCardNameSize};
    return {Store::kCover, Store::kCoverRadius, Store::kCardStackSpacing, Store::kNameSize};
}

void paintInstalledBadge(QPainter& painter, const QRectF& cover, const QFont& base) {
    namespace Store = EmojiStyle::Store;
    // The badge is as wide as its text plus padding and sits kBadgeInset in from the cover's top
    // and right edges.
    const QFont font = pixelFont(base, Store::kBadgeSize, QFont::DemiBold);
    const QString text = QStringLiteral("已装");
    const QFontMetrics metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * Store::kBadgePadH,
                      metrics.height() + 2 * Store::kBadgePadV);
    const QRectF badge(cover.right() - Store::kBadgeInset - size.width(),
                       cover.top() + Store::kBadgeInset, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(badge, Store::kBadgeRadius, Store::kBadgeRadius);
    painter.fillPath(shape, Theme::primary());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace

EmjPackCardDelegate::EmjPackCardDelegate(Look look, RemotePictureLoader* loader, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
    , m_loader(loader) {
}

int EmjPackCardDelegate::cardHeight(Look look, const QFont& base) {
    const PackCardMetrics m = packCardMetrics(look);
    // The cover, the gap, then one line of the name font: the same sum paint uses to place the
    // name, so the name's line fills the card's bottom exactly.
    return m.cover + m.spacing + QFontMetrics(pixelFont(base, m.nameSize)).height();
}

QSize EmjPackCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The index is not used: every card of a look gets the same hint, its width fixed per look.
    const int width =
        m_look == Look::installedRow ? EmojiStyle::Mine::kCardWidth : EmojiStyle::Store::kMinColumn;
    return {width, cardHeight(m_look, option.font)};
}

void EmjPackCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const PackCardMetrics m = packCardMetrics(m_look);
    const QRect cell = option.rect;
    // The cover is centred horizontally at the top of the cell.
    const QRectF cover(cell.center().x() - m.cover / 2.0 + 0.5, cell.top(), m.cover, m.cover);
    paintStickerPicture(*painter, cover, index.data(EmjPackListModel::CoverRole).toUrl(), m.radius,
                        m_loader);
    // The badge is drawn only in the store look and only when InstalledRole is true.
    if (m_look == Look::store && index.data(EmjPackListModel::InstalledRole).toBool())
        paintInstalledBadge(*painter, cover, option.font);

    const QFont font = pixelFont(option.font, m.nameSize);
    const QFontMetrics metrics(font);
    // In the installed row the name is as wide as the card; in the store it spans the whole cell.
    // In both it is centred and elided at the right to that width.
    const int nameWidth =
        m_look == Look::installedRow ? EmojiStyle::Mine::kCardWidth : cell.width();
    const QRect name(cell.center().x() - nameWidth / 2 + 1, cell.top() + m.cover + m.spacing,
                     nameWidth, metrics.height());
    painter->save();
    painter->setFont(font);
    painter->setPen(Theme::text());
    painter->drawText(name, Qt::AlignCenter | Qt::TextSingleLine,
                      metrics.elidedText(index.data(EmjPackListModel::NameRole).toString(),
                                         Qt::ElideRight, nameWidth));
    painter->restore();
}

} // namespace kivo
