/*
 * Paints one fixed-size card for the account grid and reports its size. The card has a rounded
 * outlined background and four blocks stacked top to bottom: a centred avatar with a placeholder
 * glyph, the elided name with an optional seal, a fixed-height frame of up to two description
 * lines, and the follow line. cardHeight() adds up the same blocks, in the same order and with the
 * same fonts, that paint() steps y through. The two must change together or cards will clip or
 * leave gaps.
 */
#include "views/official_account/delegates/mp_account_card_delegate.h"

#include "config/app_config.h"
#include "services/store/lists/mp_account_list_model.h"
#include "views/common/avatar_view.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {

namespace StyleCard = OfficialAccountStyle::Card;

// These font helpers are shared by cardHeight() and paint(), so a size change here moves both the
// measured height and the drawn text.
QFont nameFont(const QFont& base) {
    return pixelFont(base, StyleCard::kNameSize, QFont::DemiBold);
}
QFont descriptionFont(const QFont& base) {
    return pixelFont(base, StyleCard::kDescriptionSize);
}
QFont followFont(const QFont& base) {
    return pixelFont(base, StyleCard::kFollowSize, QFont::Medium);
}

} // namespace

MpAccountCardDelegate::MpAccountCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {
}

// The method is static so callers can size the grid without a delegate. Each term matches one y
// step in paint(): padding, avatar, name line, fixed description frame, follow line, padding.
int MpAccountCardDelegate::cardHeight(const QFont& base) {
    return StyleCard::kPad + StyleCard::kAvatar + StyleCard::kSpacing +
           QFontMetrics(nameFont(base)).height() + StyleCard::kSpacing +
           StyleCard::kDescriptionHeight + StyleCard::kSpacing +
           QFontMetrics(followFont(base)).height() + StyleCard::kPad;
}

QSize MpAccountCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex&) const {
    // The width is the style's kMinColumn. The height depends only on the option font, so every
    // card in a view is the same height.
    return {StyleCard::kMinColumn, cardHeight(option.font)};
}

void MpAccountCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    using Role = MpAccountListModel::Role;
    // The quarter-pixel inset keeps the antialiased stroke inside the item rect.
    const QRectF card = QRectF(option.rect).adjusted(0.25, 0.25, -0.25, -0.25);
    // A painter without a device falls back to ratio 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, StyleCard::kRadius, StyleCard::kRadius);
    painter->fillPath(shape, Qt::white);
    QColor stroke = Theme::separator();
    // The separator's own alpha is scaled, not replaced: an alpha of 0.6 with an opacity of 0.5
    // gives 0.3.
    stroke.setAlphaF(float(stroke.alphaF() * StyleCard::kStrokeOpacity));
    painter->setPen(QPen(stroke, StyleCard::kStrokeWidth));
    painter->drawPath(shape);

    // The padded inner width bounds the name elision, the description wrap and the follow line.
    const int inner = option.rect.width() - 2 * StyleCard::kPad;
    const int left = option.rect.left() + StyleCard::kPad;
    int y = option.rect.top() + StyleCard::kPad;

    // The avatar, or the person placeholder while it has no picture.
    const QRectF avatar(option.rect.center().x() - StyleCard::kAvatar / 2.0, y, StyleCard::kAvatar,
                        StyleCard::kAvatar);
    const std::optional<QUrl> avatarURL =
        AppConfig::resolveResourceURL(index.data(Role::AvatarRole).toString());
    const PictureState state = OfficialAccountWidgets::paintPicture(
        *painter, avatar, avatarURL, PictureFit::cover, StyleCard::kAvatarRadius,
        OfficialAccountStyle::greyAt(0.25), index.data(Role::IdRole).toLongLong(), ratio);
    // The person glyph is drawn over the fill for any state other than loaded, which includes the
    // case of no avatar URL at all.
    if (state != PictureState::loaded) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgbF(1, 1, 1, 0.85f));
        painter->drawPath(
            avatarPersonPath(avatar.center(), StyleCard::kAvatar * AvatarView::kGlyphScale));
    }
    y += StyleCard::kAvatar + StyleCard::kSpacing;

    // The name, one line, with the seal after it when verified.
    const QFont name = nameFont(option.font);
    const QFontMetrics nameMetrics(name);
    const bool verified = index.data(Role::VerifiedRole).toBool();
    // Room for the seal is taken off before eliding, so a long name is cut short instead of
    // running under the seal.
    const int sealRoom = verified ? StyleCard::kNameSpacing + StyleCard::kSealSize : 0;
    const QString shownName = nameMetrics.elidedText(index.data(Role::NameRole).toString(),
                                                     Qt::ElideRight, inner - sealRoom);
    const int nameWidth = nameMetrics.horizontalAdvance(shownName);
    // The name and the seal are centred as one unit: with a centre at 100, a 60-pixel name and 20
    // pixels of seal room, x = 100 - 40 = 60.
    int x = option.rect.center().x() - (nameWidth + sealRoom) / 2;
    painter->setFont(name);
    painter->setPen(Theme::text());
    // The text rect is one pixel wider than the measured advance, so rounding does not clip the
    // last glyph.
    painter->drawText(QRect(x, y, nameWidth + 1, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName);
    if (verified) {
        const QPixmap seal =
            SymbolIcon::pixmap(QStringLiteral("checkmark.seal.fill"), StyleCard::kSealSize,
                               OfficialAccountStyle::kVerifiedBlue, ratio);
        // The seal sits kNameSpacing after the drawn name and is centred on the name line's
        // height.
        painter->drawPixmap(QPoint(x + nameWidth + StyleCard::kNameSpacing,
                                   y + (nameMetrics.height() - StyleCard::kSealSize) / 2),
                            seal);
    }
    y += nameMetrics.height() + StyleCard::kSpacing;

    // Two lines of description, centred in a frame of fixed height.
    const QFont description = descriptionFont(option.font);
    // Wrapping is capped at two lines for the description.
    const QStringList lines = OfficialAccountWidgets::wrapLines(
        index.data(Role::DescriptionRole).toString(), description, inner, 2);
    const int linesH = OfficialAccountWidgets::linesHeight(lines, description);
    painter->setPen(Theme::textTertiary());
    // The lines are centred in the fixed kDescriptionHeight frame, so short or empty descriptions
    // leave the card height unchanged: a 40-pixel frame with 20 pixels of text starts 10 pixels
    // down.
    OfficialAccountWidgets::drawLines(*painter, lines, description, left,
                                      y + (StyleCard::kDescriptionHeight - linesH) / 2, inner,
                                      Qt::AlignHCenter);
    y += StyleCard::kDescriptionHeight + StyleCard::kSpacing;

    const QFont follow = followFont(option.font);
    painter->setFont(follow);
    // The follow line takes the accent colour only when the row is followed.
    painter->setPen(index.data(Role::FollowedRole).toBool() ? Theme::primary()
                                                            : Theme::textSecondary());
    painter->drawText(QRect(left, y, inner, QFontMetrics(follow).height()),
                      Qt::AlignCenter | Qt::TextSingleLine,
                      index.data(Role::FollowLineRole).toString());
    painter->restore();
}

} // namespace kivo
