#include "views/chat/bubbles/bubble_text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace kivo {

BubbleTextBlock BubbleTextBlock::make(const QString& text, const QFont& font, int maxWidth,
                                      const QColor& colour, int maxLines) {
    BubbleTextBlock block;
    block.colour = colour;
    if (text.isEmpty()) return block;
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal width = std::max(1, maxWidth);
    const qreal leading = QFontMetricsF(font).leading();
    qreal y = 0;
    qreal natural = 0;
    int lines = 0;
    layout->beginLayout();
    for (;;) {
        // Past the limit the rest of the text is simply not laid out.
        if (maxLines > 0 && lines == maxLines) break;
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        y += lines > 0 ? std::max<qreal>(0, leading) : 0;
        line.setPosition(QPointF(0, y));
        y += line.height();
        natural = std::max(natural, line.naturalTextWidth());
        ++lines;
    }
    layout->endLayout();
    const int w = std::min(maxWidth, int(std::ceil(natural)));
    block.layout = std::move(layout);
    block.rect = QRect(0, 0, w, int(std::ceil(y)));
    return block;
}

void BubbleTextBlock::paint(QPainter* painter, const QPoint& rowOrigin) const {
    if (!layout) return;
    painter->setPen(colour);
    layout->draw(painter, QPointF(rowOrigin + rect.topLeft()));
}

} // namespace kivo
