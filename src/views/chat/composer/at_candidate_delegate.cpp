/*
 * Paints and sizes rows for a list whose model marks the everyone entry with EveryoneRole. That
 * row is one line of padded text, as tall as the font plus kEveryonePadV above and below. A member
 * row is a rounded avatar with the nick beside it, as tall as the avatar plus kMemberPadV on each
 * side. Both heights are static, so code outside the delegate can work out the list's height
 * without a view.
 */
#include "views/chat/composer/at_candidate_delegate.h"

#include "views/chat/composer/at_candidate_list_model.h"
#include "views/chat/composer/composer_style.h"
#include "views/common/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace S = ComposerStyle;

int AtCandidateDelegate::everyoneRowHeight(const QFont& font) {
    return QFontMetrics(font).height() + 2 * S::kEveryonePadV;
}

int AtCandidateDelegate::memberRowHeight() {
    return S::kMemberAvatar + 2 * S::kMemberPadV;
}

QSize AtCandidateDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const bool everyone = index.data(AtCandidateListModel::EveryoneRole).toBool();
    // The row takes the full width the view offers, and its height depends only on the row kind.
    return {option.rect.width(), everyone ? everyoneRowHeight(option.font) : memberRowHeight()};
}

void AtCandidateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The painter state is saved once and restored on both return paths, so the clip and fonts set
    // here do not reach the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A hovered row gets the panel colour as its highlight.
    if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, Theme::panel());
    painter->setPen(Theme::text());
    const QString name = index.data(Qt::DisplayRole).toString();
    if (index.data(AtCandidateListModel::EveryoneRole).toBool()) {
        painter->setFont(option.font);
        const QRect text = option.rect.adjusted(S::kEveryonePadH, 0, -S::kEveryonePadH, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(name, Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }
    // The avatar is centred vertically in the row. At memberRowHeight this puts its top exactly
    // kMemberPadV below the row's top.
    const QRectF avatar(option.rect.left() + S::kMemberPadH,
                        option.rect.top() + (option.rect.height() - S::kMemberAvatar) / 2.0,
                        S::kMemberAvatar, S::kMemberAvatar);
    QPainterPath clip;
    clip.addRoundedRect(avatar, S::kMemberAvatarRadius, S::kMemberAvatarRadius);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    // While an avatar is missing or still loading, the row shows a rounded placeholder of the same
    // shape.
    if (image.isNull()) {
        painter->fillPath(clip, Theme::fieldFill());
    } else {
        // The avatar cache hands out the centred square already.
        painter->setClipPath(clip);
        painter->drawImage(avatar, image);
        // Clipping is turned off again so the nick beside the avatar is not cut to the avatar's
        // shape.
        painter->setClipping(false);
    }
    QFont f = option.font;
    f.setPixelSize(S::kMemberNickSize);
    painter->setFont(f);
    // The nick runs from kMemberSpacing after the avatar to kMemberPadH before the row's right
    // edge, and is elided to fit that width.
    const int left = int(avatar.right()) + S::kMemberSpacing;
    const QRect text(left, option.rect.top(), option.rect.right() - S::kMemberPadH - left,
                     option.rect.height());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(f).elidedText(name, Qt::ElideRight, text.width()));
    painter->restore();
}

} // namespace kivo
