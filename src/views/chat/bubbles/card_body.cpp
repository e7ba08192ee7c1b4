/*
 * Draws a business card: an avatar, the card's name and its kind label on a white card, with a
 * chevron for the kinds hasChevron selects. sizeFor depends only on style constants. paint asks
 * the context's picture source for the avatar and draws a placeholder glyph until it loads.
 * actionAt turns any point inside the body into an OpenCard action carrying the card info. The
 * static helpers give the texts and the chevron test, so every caller reads the same answer.
 */
#include "views/chat/bubbles/card_body.h"

#include "config/app_config.h"
#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QPainter>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

// The avatar placeholder's grey, as the shared avatar view draws it.
const QColor kAvatarPlaceholder = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f);

QFont nameFont() {
    return BodyPaint::font(kCardNameSize, QFont::DemiBold);
}
QFont kindFont() {
    return BodyPaint::font(kCardKindSize);
}
int textHeight() {
    return BodyPaint::lineHeight(nameFont()) + kCardTextSpacing + BodyPaint::lineHeight(kindFont());
}

} // namespace

QString CardBody::kindLabelOf(const std::optional<MsgCardInfo>& info) {
    // A missing info is read as code 0, which, like every unlisted code, gets the default label.
    switch (info ? info->cardtype : 0) {
    case 2:
        return QStringLiteral("群名片");
    case 3:
        return QStringLiteral("视频号");
    case 4:
        return QStringLiteral("公众号");
    case 5:
        return QStringLiteral("公众号文章");
    case 8:
        return QStringLiteral("小程序");
    default:
        return QStringLiteral("个人名片");
    }
}

QString CardBody::nameOf(const std::optional<MsgCardInfo>& info) {
    // An absent or empty bizname falls back to a generic label.
    if (info && info->bizname && !info->bizname->isEmpty()) return *info->bizname;
    return QStringLiteral("名片");
}

bool CardBody::hasChevron(const std::optional<MsgCardInfo>& info) {
    return info && (info->cardtype == 4 || info->cardtype == 5);
}

QSize CardBody::sizeFor(const ChatMessage&, const BodyContext&) const {
    // The width never depends on the message. The height takes the taller of the avatar and the
    // two text lines.
    return {kCardWidth, 2 * kCardPadding + std::max(kCardAvatarSize, textHeight())};
}

void CardBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                     const BodyContext& context) const {
    const auto info = message.cardInfo();
    BodyPaint::drawWhiteCard(painter, rect);
    const qreal middle = QRectF(rect).center().y();
    const QRectF avatar(rect.left() + kCardPadding, middle - kCardAvatarSize / 2.0, kCardAvatarSize,
                        kCardAvatarSize);
    std::optional<QUrl> url;
    if (info) url = AppConfig::resolveResourceURL(info->bizavatar);
    // Starting from failed means both a missing URL and a missing picture source draw the
    // placeholder. The picture is requested at the box's device-pixel size and tagged with rowKey,
    // so the request can name its row.
    RemotePicture picture{PictureState::failed, {}};
    if (url && context.pictures) {
        picture = context.pictures->picture(*url, BodyPaint::deviceBox(avatar.size(), painter),
                                            PictureFit::cover, context.rowKey);
    }
    if (picture.state == PictureState::loaded) {
        BodyPaint::drawPicture(painter, picture.image, avatar, PictureFit::cover,
                               kCardAvatarRadius);
    } else {
        BodyPaint::fillRounded(painter, avatar, kCardAvatarRadius, kAvatarPlaceholder);
        // The placeholder glyph is 42% of the avatar's side, centred on it.
        const qreal glyph = kCardAvatarSize * 0.42;
        BodyPaint::drawSymbol(
            painter, QStringLiteral("person.crop.circle"),
            QRectF(avatar.center().x() - glyph / 2, avatar.center().y() - glyph / 2, glyph, glyph),
            BodyPaint::withOpacity(Qt::white, 0.85));
    }

    const bool chevron = hasChevron(info);
    // Space for the chevron and its gap is reserved only when a chevron is drawn; otherwise the
    // name gets the full width.
    const int chevronWidth = chevron ? kCardChevronSize + kCardSpacing : 0;
    const qreal textLeft = avatar.right() + kCardSpacing;
    const int textWidth = int(rect.right() + 1 - kCardPadding - chevronWidth - textLeft);
    qreal y = middle - textHeight() / 2.0;
    BodyPaint::drawLines(painter, QPointF(textLeft, y),
                         {BodyPaint::elided(nameOf(info), nameFont(), textWidth)}, nameFont(),
                         Theme::text());
    y += BodyPaint::lineHeight(nameFont()) + kCardTextSpacing;
    BodyPaint::drawLines(painter, QPointF(textLeft, y), {kindLabelOf(info)}, kindFont(),
                         BodyPaint::secondaryText());
    if (chevron) {
        const QRectF mark(rect.right() + 1 - kCardPadding - kCardChevronSize,
                          middle - kCardChevronSize / 2.0, kCardChevronSize, kCardChevronSize);
        BodyPaint::drawSymbol(painter, QStringLiteral("chevron.right"), mark,
                              BodyPaint::tertiaryText());
    }
}

BodyAction CardBody::actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                              const BodyContext&) const {
    const auto info = message.cardInfo();
    // Without a card to open the button is disabled.
    if (!QRect(QPoint(0, 0), size).contains(point) || !info) return {};
    BodyAction action;
    action.kind = BodyAction::Kind::OpenCard;
    action.card = info;
    return action;
}

} // namespace kivo
