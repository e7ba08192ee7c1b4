/*
 * Draws a call record as an icon beside two centred lines, the call's kind over its length, on the
 * sender's bubble colour. sizeFor and paint share the same font, height and chrome helpers, so the
 * measured size matches the painted layout. The body never returns an action for a click.
 */
#include "views/chat/bubbles/call_record_body.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QPainter>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

QFont titleFont() {
    return BodyPaint::font(kCallTitleSize, QFont::Medium);
}
QFont detailFont() {
    return BodyPaint::font(kCallDetailSize);
}
int textHeight() {
    return BodyPaint::lineHeight(titleFont()) + kCallTextSpacing +
           BodyPaint::lineHeight(detailFont());
}
// The horizontal space taken by everything but the text: padding on both sides, the icon and the
// gap after it.
int chromeWidth() {
    return 2 * kCallPadding + kCallIconSize + kCallSpacing;
}

} // namespace

QString CallRecordBody::titleOf(const ChatMessage& message) {
    const auto info = message.callInfo();
    // A call record is never a pat, the one text that names the signed-in user.
    if (!info) return message.displayText(std::nullopt);
    return info->isVideo ? QStringLiteral("视频通话") : QStringLiteral("语音通话");
}

QString CallRecordBody::detailOf(const std::optional<MsgCallInfo>& info) {
    // Minutes are not folded into hours: a long call reads "62:03".
    return info ? info->durationText() : QString();
}

QSize CallRecordBody::sizeFor(const ChatMessage& message, const BodyContext& context) const {
    const int text = std::max(BodyPaint::textWidth(titleOf(message), titleFont()),
                              BodyPaint::textWidth(detailOf(message.callInfo()), detailFont()));
    int width = chromeWidth() + text;
    // The width is capped at maxWidth but never below the chrome. For instance, with a chrome of
    // 40 and a maxWidth of 30 the body stays 40 wide and the icon still fits. A maxWidth of 0 or
    // less means no cap.
    if (context.maxWidth > 0) width = std::min(width, std::max(context.maxWidth, chromeWidth()));
    return {width, 2 * kCallPadding + std::max(kCallIconSize, textHeight())};
}

void CallRecordBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                           const BodyContext& context) const {
    const auto info = message.callInfo();
    BodyPaint::fillRounded(painter, rect, kMediaRadius,
                           context.isMine ? Theme::bubbleMine() : Theme::bubbleOther());
    const qreal middle = QRectF(rect).center().y();
    const QRectF icon(rect.left() + kCallPadding, middle - kCallIconSize / 2.0, kCallIconSize,
                      kCallIconSize);
    // Without call info the phone symbol is drawn.
    BodyPaint::drawSymbol(painter,
                          info && info->isVideo ? QStringLiteral("video.fill")
                                                : QStringLiteral("phone.fill"),
                          icon, Theme::primary());
    const qreal textLeft = icon.right() + kCallSpacing;
    // QRect::right() is one less than left plus width, hence the +1. Texts wider than this are
    // elided, not wrapped.
    const int textWidth = int(rect.right() + 1 - kCallPadding - textLeft);
    // The two lines are centred as one block on the icon's middle.
    qreal y = middle - textHeight() / 2.0;
    BodyPaint::drawLines(painter, QPointF(textLeft, y),
                         {BodyPaint::elided(titleOf(message), titleFont(), textWidth)}, titleFont(),
                         Theme::text());
    y += BodyPaint::lineHeight(titleFont()) + kCallTextSpacing;
    BodyPaint::drawLines(painter, QPointF(textLeft, y),
                         {BodyPaint::elided(detailOf(info), detailFont(), textWidth)}, detailFont(),
                         BodyPaint::secondaryText());
}

} // namespace kivo
