/*
 * Measures, paints and hit-tests a red packet body. stateOf turns the packet's info into a status
 * line and a finished flag, which picks the darker gradient, tile and text opacities and the
 * tooltip, while greetingOf supplies the first text line. The height is fixed by the tile and two
 * text lines, so sizeFor never reads the message. paint centres the tile and the text block on the
 * card's middle so they fill that height.
 */
#include "views/chat/bubbles/red_packet_body.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"

#include <QLinearGradient>
#include <QPainter>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

QFont greetingFont() {
    return BodyPaint::font(kRedPacketGreetingSize, QFont::DemiBold);
}
QFont statusFont() {
    return BodyPaint::font(kRedPacketStatusSize, QFont::Medium);
}
// Height of the greeting and status lines with their gap; sizeFor uses it for the card height and
// paint for the text block's top, so both must agree.
int textHeight() {
    return BodyPaint::lineHeight(greetingFont()) + kRedPacketTextSpacing +
           BodyPaint::lineHeight(statusFont());
}

} // namespace

// Status is compared upper-cased, so "timeout" also matches. The two finished statuses are checked
// before mode, so a packet of mode 2 that timed out shows its finished line, not its mode line; no
// info or any other mode gives the plain line.
RedPacketBody::State RedPacketBody::stateOf(const std::optional<MsgRedPacketInfo>& info) {
    if (!info) return {QStringLiteral("普通红包"), false};
    const QString status = info->status.toUpper();
    if (status == u"TIMEOUT") return {QStringLiteral("已过期"), true};
    if (status == u"SUCCESS") return {QStringLiteral("已被领完"), true};
    if (info->mode == 2) return {QStringLiteral("拼手气红包"), false};
    return {QStringLiteral("普通红包"), false};
}

QString RedPacketBody::greetingOf(const std::optional<MsgRedPacketInfo>& info) {
    // An empty greeting counts as none and falls back to kDefaultGreeting.
    if (info && !info->text.isEmpty()) return info->text;
    return QString::fromUtf16(kDefaultGreeting);
}

QSize RedPacketBody::sizeFor(const ChatMessage&, const BodyContext&) const {
    // Width is fixed; height is the padding on both sides plus the taller of the tile and the text
    // block.
    return {kRedPacketWidth, 2 * kRedPacketPadV + std::max(kRedPacketTile, textHeight())};
}

void RedPacketBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                          const BodyContext&) const {
    const auto info = message.redPacketInfo();
    const State state = stateOf(info);
    const QRectF card(rect);

    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, state.finished ? kRedPacketDoneTop : kRedPacketOpenTop);
    gradient.setColorAt(1, state.finished ? kRedPacketDoneBottom : kRedPacketOpenBottom);
    BodyPaint::fillRounded(painter, card, kRedPacketRadius, gradient);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(BodyPaint::withOpacity(Qt::white, kRedPacketOutlineOpacity), 1));
    painter->setBrush(Qt::NoBrush);
    // Inset by half a pixel so the one-pixel outline sits wholly inside the card rather than
    // straddling its edge.
    painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRedPacketRadius,
                             kRedPacketRadius);
    painter->restore();

    const qreal middle = card.center().y();
    const QRectF tile(card.left() + kRedPacketPadH, middle - kRedPacketTile / 2.0, kRedPacketTile,
                      kRedPacketTile);
    BodyPaint::fillRounded(painter, tile, kRedPacketTileRadius,
                           BodyPaint::withOpacity(Qt::white, state.finished
                                                                 ? kRedPacketTileOpacityDone
                                                                 : kRedPacketTileOpacity));
    const QRectF icon(tile.center().x() - kRedPacketIconSize / 2.0,
                      tile.center().y() - kRedPacketIconSize / 2.0, kRedPacketIconSize,
                      kRedPacketIconSize);
    BodyPaint::drawSymbol(
        painter,
        state.finished ? QStringLiteral("envelope.open.fill") : QStringLiteral("envelope.fill"),
        icon,
        state.finished ? BodyPaint::withOpacity(kRedPacketIcon, kRedPacketIconOpacityDone)
                       : kRedPacketIcon);

    const qreal textLeft = tile.right() + kRedPacketSpacing;
    // Room left for text between the tile and the right padding; both lines are elided to it.
    const int textWidth = int(card.right() - kRedPacketPadH - textLeft);
    qreal y = middle - textHeight() / 2.0;
    BodyPaint::drawLines(
        painter, QPointF(textLeft, y),
        {BodyPaint::elided(greetingOf(info), greetingFont(), textWidth)}, greetingFont(),
        state.finished ? BodyPaint::withOpacity(Qt::white, kRedPacketGreetingOpacityDone)
                       : QColor(Qt::white));
    y += BodyPaint::lineHeight(greetingFont()) + kRedPacketTextSpacing;
    BodyPaint::drawLines(
        painter, QPointF(textLeft, y),
        {BodyPaint::elided(state.statusLine, statusFont(), textWidth)}, statusFont(),
        BodyPaint::withOpacity(Qt::white, state.finished ? kRedPacketStatusOpacityDone
                                                         : kRedPacketStatusOpacity));
}

BodyAction RedPacketBody::actionAt(const QPoint& point, const QSize& size, const ChatMessage&,
                                   const BodyContext&) const {
    // Any point inside the body opens the packet, finished or not.
    if (!QRect(QPoint(0, 0), size).contains(point)) return {};
    BodyAction action;
    action.kind = BodyAction::Kind::OpenRedPacket;
    return action;
}

QString RedPacketBody::toolTip(const ChatMessage& message) const {
    return stateOf(message.redPacketInfo()).finished ? QStringLiteral("查看红包")
                                                     : QStringLiteral("领取红包");
}

} // namespace kivo
