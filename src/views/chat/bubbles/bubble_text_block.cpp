#include "views/chat/bubbles/bubble_text_block.h"

#include "views/chat/bubbles/bubble_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace kivo {

namespace {

constexpr QChar kEllipsis(0x2026);
constexpr QChar kZeroWidthSpace(0x200B);
// The narrowest a visible character is taken to be, in pixels: a line holds
// at most its width in characters over this.
constexpr int kNarrowestGlyph = 2;
// The longest run without a space that is laid out as it stands. Wrapping
// looks ahead for a place to break, up to the end of the run, on every
// line; a longer run gets an invisible break opportunity this often so that
// the look-ahead stays short.
constexpr qsizetype kLongestRun = 1000;

struct Laid {
    qreal height = 0;
    qreal natural = 0;
    int lines = 0;
};

Laid layOut(QTextLayout& layout, qreal width, qreal leading, int maxLines) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    Laid laid;
    layout.beginLayout();
    while (laid.lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        laid.height += laid.lines > 0 ? std::max<qreal>(0, leading) : 0;
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
        laid.natural = std::max(laid.natural, line.naturalTextWidth());
        ++laid.lines;
    }
    layout.endLayout();
    return laid;
}

struct Beginning {
    QString text;
    bool cut = false;     // the text goes on past it
    bool changed = false; // break opportunities were added
};

// The beginning of the text that can fill the lines, cut between two
// characters, with a break opportunity inside every very long run.
Beginning beginning(const QString& text, qsizetype limit) {
    Beginning out;
    qsizetype end = std::min(text.size(), limit);
    if (end < text.size() && end > 0 && text.at(end - 1).isHighSurrogate()) --end;
    out.cut = end < text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRun && !c.isLowSurrogate()) {
            if (!out.changed) {
                out.text = text.left(i);
                out.text.reserve(end + end / kLongestRun + 1);
                out.changed = true;
            }
            out.text += kZeroWidthSpace;
            run = 1;
        }
        if (out.changed) out.text += c;
    }
    if (!out.changed) out.text = out.cut ? text.left(end) : text;
    return out;
}

// The text of a laid-out line without its line break.
QString lineText(const QString& text, const QTextLine& line) {
    QString part = text.mid(line.textStart(), line.textLength());
    while (!part.isEmpty() && (part.back() == u'\n' || part.back() == QChar::LineSeparator ||
                               part.back() == QChar::ParagraphSeparator))
        part.chop(1);
    return part;
}

} // namespace

BubbleTextBlock BubbleTextBlock::make(const QString& text, const QFont& font, int maxWidth,
                                      const QColor& colour, int maxLines) {
    BubbleTextBlock block;
    block.colour = colour;
    if (text.isEmpty()) return block;
    const int lines = maxLines > 0 ? maxLines : BubbleStyle::kTextMaxLines;
    const qreal width = std::max(1, maxWidth);
    const qreal leading = QFontMetricsF(font).leading();
    const qsizetype limit = qsizetype(lines) * (std::max(1, maxWidth) / kNarrowestGlyph + 1);

    const Beginning begun = beginning(text, limit);
    QString shownText = begun.text;
    auto shown = std::make_shared<QTextLayout>(shownText, font);
    Laid laid = layOut(*shown, width, leading, lines);
    const QTextLine last = shown->lineAt(laid.lines - 1);
    const bool more = begun.cut || last.textStart() + last.textLength() < shownText.size();
    if (more) {
        // The last line shown ends in an ellipsis, in the width it had.
        const QString ended = QFontMetricsF(font).elidedText(lineText(shownText, last) + kEllipsis,
                                                             Qt::ElideRight, width);
        shownText = shownText.left(last.textStart()) + ended;
        shown = std::make_shared<QTextLayout>(shownText, font);
        laid = layOut(*shown, width, leading, lines);
        block.layout = std::make_shared<QTextLayout>(text, font);
        block.cut = true;
    } else if (begun.changed) {
        block.layout = std::make_shared<QTextLayout>(text, font);
    } else {
        block.layout = shown;
    }
    block.shown = std::move(shown);
    const int w = std::min(maxWidth, int(std::ceil(laid.natural)));
    block.rect = QRect(0, 0, w, int(std::ceil(laid.height)));
    return block;
}

void BubbleTextBlock::paint(QPainter* painter, const QPoint& rowOrigin) const {
    if (!shown) return;
    painter->setPen(colour);
    shown->draw(painter, QPointF(rowOrigin + rect.topLeft()));
}

} // namespace kivo
