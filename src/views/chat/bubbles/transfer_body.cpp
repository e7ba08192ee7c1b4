/*
 * Paints a money transfer card of fixed size: a yen symbol beside the amount and a status line,
 * both from the message's transfer info. The text block's height is shared by sizeFor and paint,
 * so the icon and text are centred on the card's middle. Any point inside the card asks to receive
 * the transfer.
 */
#include "views/chat/bubbles/transfer_body.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QPainter>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

QFont amountFont() {
    return BodyPaint::font(kTransferAmountSize, QFont::Bold);
}
QFont statusFont() {
    return BodyPaint::font(kTransferStatusSize);
}
int textHeight() {
    return BodyPaint::lineHeight(amountFont()) + kTransferTextSpacing +
           BodyPaint::lineHeight(statusFont());
}

} // namespace

QString TransferBody::amountText(const std::optional<MsgTransferInfo>& info) {
    // Whole fen in integers: a double would round large amounts. QString's
    // number formatting never uses the user's locale.
    const qint64 fen = info ? info->amount : 0;
    // Negating through unsigned arithmetic keeps the most negative amount representable. For
    // example -12345 fen gives magnitude 12345, shown as ¥-123.45; 5 fen gives ¥0.05, and no info
    // gives ¥0.00.
    const quint64 magnitude = fen < 0 ? quint64(0) - quint64(fen) : quint64(fen);
    const QString cents = QString::number(magnitude % 100).rightJustified(2, u'0');
    return QStringLiteral("¥") + (fen < 0 ? QStringLiteral("-") : QString()) +
           QString::number(magnitude / 100) + u'.' + cents;
}

QString TransferBody::statusLineOf(const std::optional<MsgTransferInfo>& info) {
    if (!info) return QStringLiteral("转账");
    // A non-empty remark replaces the status line whatever the status; without info the generic
    // line is used.
    if (info->remark && !info->remark->isEmpty()) return *info->remark;
    // Statuses 4 and 5 share one line; unlisted statuses fall back to the generic line.
    switch (info->status) {
    case 4:
    case 5:
        return QStringLiteral("已退还");
    case 1:
        return QStringLiteral("待收款");
    case 2:
        return QStringLiteral("已收款");
    default:
        return QStringLiteral("转账");
    }
}

QSize TransferBody::sizeFor(const ChatMessage&, const BodyContext&) const {
    // Height is the padding on both sides plus the taller of the icon and the two text lines.
    return {kTransferWidth, 2 * kTransferPadding + std::max(kTransferIconSize, textHeight())};
}

void TransferBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                         const BodyContext&) const {
    const auto info = message.transferInfo();
    const QRectF card(rect);
    BodyPaint::fillRounded(painter, card, kTransferRadius,
                           BodyPaint::withOpacity(kSystemOrange, kTransferFillOpacity));
    const qreal middle = card.center().y();
    const QRectF icon(card.left() + kTransferPadding, middle - kTransferIconSize / 2.0,
                      kTransferIconSize, kTransferIconSize);
    BodyPaint::drawSymbol(painter, QStringLiteral("yensign.circle.fill"), icon, kSystemOrange);
    const qreal textLeft = icon.right() + kTransferSpacing;
    // Width left for text between the icon and the right padding; the amount and status are elided
    // to it.
    const int textWidth = int(card.right() - kTransferPadding - textLeft);
    qreal y = middle - textHeight() / 2.0;
    BodyPaint::drawLines(painter, QPointF(textLeft, y),
                         {BodyPaint::elided(amountText(info), amountFont(), textWidth)},
                         amountFont(), Theme::text());
    y += BodyPaint::lineHeight(amountFont()) + kTransferTextSpacing;
    BodyPaint::drawLines(painter, QPointF(textLeft, y),
                         {BodyPaint::elided(statusLineOf(info), statusFont(), textWidth)},
                         statusFont(), BodyPaint::secondaryText());
}

BodyAction TransferBody::actionAt(const QPoint& point, const QSize& size, const ChatMessage&,
                                  const BodyContext&) const {
    if (!QRect(QPoint(0, 0), size).contains(point)) return {};
    BodyAction action;
    action.kind = BodyAction::Kind::ReceiveTransfer;
    return action;
}

} // namespace kivo
