/*
 * Draws a forwarded chat record as a fixed-width white card: a title of up to three lines, an
 * optional summary and an optional message count. Both sizeFor and paint call layoutOf, which
 * wraps the texts and adds up the height. As a result the painted lines stack in the same order
 * and spacing that the measured height allowed for.
 */
#include "views/chat/bubbles/chat_record_body.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QPainter>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

// Lines the title may take: the sender decides its length.
constexpr int kTitleLines = 3;

QFont titleFont() {
    return BodyPaint::font(kRecordTitleSize, QFont::DemiBold);
}
QFont summaryFont() {
    return BodyPaint::font(kRecordSummarySize);
}
QFont countFont() {
    return BodyPaint::font(kRecordCountSize);
}

struct Layout {
    QStringList title;
    QStringList summary;
    std::optional<QString> count;
    int height = 0;
};

Layout layoutOf(const ChatMessage& message) {
    Layout layout;
    const int inner = kRecordWidth - 2 * kRecordPadding;
    const auto info = message.forwardInfo();
    layout.title = BodyPaint::wrapped(info ? info->title : QStringLiteral("聊天记录"), titleFont(),
                                      inner, kTitleLines);
    // An empty title still keeps one blank line, so the card always has a title line's height.
    if (layout.title.isEmpty()) layout.title.append(QString());
    layout.height = kRecordPadding + int(layout.title.size()) * BodyPaint::lineHeight(titleFont());
    // A missing info or an empty summary adds neither lines nor spacing.
    if (info && !info->summary.isEmpty()) {
        layout.summary =
            BodyPaint::wrapped(info->summary, summaryFont(), inner, kRecordSummaryLines);
        layout.height +=
            kRecordSpacing + int(layout.summary.size()) * BodyPaint::lineHeight(summaryFont());
    }
    // With padding p, two title lines of height t, no summary, spacing s and a count line c, the
    // height is 2p + 2t + s + c.
    layout.count = ChatRecordBody::countLineOf(info);
    if (layout.count) layout.height += kRecordSpacing + BodyPaint::lineHeight(countFont());
    layout.height += kRecordPadding;
    return layout;
}

} // namespace

std::optional<QString> ChatRecordBody::countLineOf(const std::optional<MsgForwardInfo>& info) {
    // A missing info or a count below 1 gives no count line. A count of 12 reads "共 12 条".
    if (!info || info->count < 1) return std::nullopt;
    return QStringLiteral("共 ") + QString::number(info->count) + QStringLiteral(" 条");
}

QSize ChatRecordBody::sizeFor(const ChatMessage& message, const BodyContext&) const {
    return {kRecordWidth, layoutOf(message).height};
}

void ChatRecordBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                           const BodyContext&) const {
    const Layout layout = layoutOf(message);
    BodyPaint::drawWhiteCard(painter, rect);
    const int left = rect.left() + kRecordPadding;
    qreal y = rect.top() + kRecordPadding;
    BodyPaint::drawLines(painter, QPointF(left, y), layout.title, titleFont(), Theme::text());
    // y moves down by whole line heights, matching the sums in layoutOf.
    y += int(layout.title.size()) * BodyPaint::lineHeight(titleFont());
    if (!layout.summary.isEmpty()) {
        y += kRecordSpacing;
        BodyPaint::drawLines(painter, QPointF(left, y), layout.summary, summaryFont(),
                             BodyPaint::secondaryText());
        y += int(layout.summary.size()) * BodyPaint::lineHeight(summaryFont());
    }
    if (layout.count) {
        y += kRecordSpacing;
        BodyPaint::drawLines(painter, QPointF(left, y), {*layout.count}, countFont(),
                             BodyPaint::secondaryText());
    }
}

} // namespace kivo
