#include "views/chat/bubbles/body_text_fallback.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QPainter>

#include <algorithm>

namespace kivo::BodyTextFallback {

QSize sizeOf(const QString& text, int maxWidth) {
    const QFont font = BodyPaint::font(BubbleBodyStyle::kPlaceholderTextSize);
    int width = BodyPaint::textWidth(text, font);
    if (maxWidth > 0) width = std::min(width, maxWidth);
    return {width, BodyPaint::lineHeight(font)};
}

void paint(QPainter* painter, const QRect& rect, const QString& text) {
    const QFont font = BodyPaint::font(BubbleBodyStyle::kPlaceholderTextSize);
    BodyPaint::drawLines(painter, rect.topLeft(), {BodyPaint::elided(text, font, rect.width())},
                         font, Theme::text());
}

} // namespace kivo::BodyTextFallback
