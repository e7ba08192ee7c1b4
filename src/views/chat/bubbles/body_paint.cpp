/*
 * Measures and paints the pieces that message bodies share. Text gets its font from font, is
 * elided or wrapped to a width, and is drawn with drawLines; cards, symbols, the spinner and
 * pictures are painted directly. Every painting function here saves and restores the painter,
 * except drawSymbol, which changes no painter state. The only state kept between calls is
 * drawSymbol's cache of tinted pixmaps.
 */
#include "views/chat/bubbles/body_paint.h"

#include "util/text_limit.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kivo::BodyPaint {

namespace {
// Tinted symbols drawn so far; a chat shows a few dozen at most.
constexpr qsizetype kSymbolCacheLimit = 256;
constexpr int kSpinnerDashes = 8;
} // namespace

QFont font(int pixelSize, QFont::Weight weight) {
    return pixelFont(QApplication::font(), pixelSize, weight);
}

int lineHeight(const QFont& font) {
    return QFontMetrics(font).height();
}

int textWidth(const QString& text, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(text);
}

QString elided(const QString& text, const QFont& font, int width) {
    QString line = textBeginning(text);
    line.replace(u'\n', u' ');
    const QFontMetrics metrics(font);
    // A text measured to fit exactly stays whole: eliding works in fractions.
    if (metrics.horizontalAdvance(line) <= width) return line;
    return metrics.elidedText(line, Qt::ElideRight, std::max(width, 1));
}

QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0) return lines;
    width = std::max(width, 1);
    QString flat = text;
    // As LineSeparator, each newline becomes a forced break inside one QTextLayout paragraph. The
    // separators are stripped again from each line's text below.
    flat.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // For maxLines 3, the first two lines are taken as laid out, and the third holds
        // everything from its start onward, elided to one line. For maxLines 1, the whole text is
        // elided.
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest, elided.
            lines.append(elided(flat.mid(line.textStart()), font, width));
            break;
        }
        QString part = flat.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        lines.append(part);
    }
    layout.endLayout();
    return lines;
}

void drawLines(QPainter* painter, const QPointF& topLeft, const QStringList& lines,
               const QFont& font, const QColor& colour) {
    painter->save();
    painter->setFont(font);
    painter->setPen(colour);
    const QFontMetrics metrics(font);
    qreal y = topLeft.y();
    for (const QString& line : lines) {
        // drawText takes a baseline, so each line is drawn one ascent below its top, and the next
        // top is one full line height lower.
        painter->drawText(QPointF(topLeft.x(), y + metrics.ascent()), line);
        y += metrics.height();
    }
    painter->restore();
}

QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor secondaryText() {
    return Theme::textSecondary();
}

QColor tertiaryText() {
    return Theme::textTertiary();
}

void drawSymbol(QPainter* painter, const QString& name, const QRectF& square,
                const QColor& colour) {
    // Never destroyed: pixmaps must not outlive the application object.
    static auto& cache = *new QHash<QString, QPixmap>;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The side is the square's shorter edge rounded to whole pixels, and at least 1; a 19.6 by 24
    // square gives 20.
    const int side = std::max(1, int(std::lround(std::min(square.width(), square.height()))));
    // Name, side, colour and device pixel ratio all enter the key, so one symbol drawn on a 2x
    // screen or in another tint gets its own pixmap.
    const QString key = name + u'|' + QString::number(side) + u'|' +
                        QString::number(colour.rgba(), 16) + u'|' + QString::number(ratio);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // At the limit the whole cache is dropped rather than one entry, and it refills with
        // whatever is drawn next.
        if (cache.size() >= kSymbolCacheLimit) cache.clear();
        // A failed drawing is stored too, as a null pixmap, so it is not requested again until the
        // cache is cleared.
        it = cache.insert(key, SymbolIcon::pixmap(name, side, colour, ratio));
    }
    if (it->isNull()) return;
    const QRectF target(square.center().x() - side / 2.0, square.center().y() - side / 2.0, side,
                        side);
    painter->drawPixmap(target, *it, QRectF(it->rect()));
}

void fillRounded(QPainter* painter, const QRectF& rect, qreal radius, const QBrush& brush) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(rect, radius, radius);
    painter->restore();
}

void drawWhiteCard(QPainter* painter, const QRectF& rect) {
    using namespace BubbleBodyStyle;
    fillRounded(painter, rect, kCardRadius, kCardFill);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(withOpacity(Qt::black, kCardOutlineOpacity), kCardOutline));
    painter->setBrush(Qt::NoBrush);
    // The pen is centred on the path, so moving the path in by half the pen width keeps the whole
    // outline inside rect; a 1-wide outline gives an inset of 0.5.
    const qreal inset = kCardOutline / 2;
    painter->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), kCardRadius, kCardRadius);
    painter->restore();
}

void drawSpinner(QPainter* painter, const QPointF& centre, int side) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(centre);
    const qreal radius = side / 2.0;
    for (int i = 0; i < kSpinnerDashes; ++i) {
        // With 8 dashes, dash i is drawn at opacity 1 - i/8: 1.0 for the first, then 0.875, down
        // to 0.125 for the last.
        const qreal fade = 1.0 - double(i) / kSpinnerDashes;
        painter->setPen(QPen(withOpacity(secondaryText(), fade), std::max(1.5, side / 10.0),
                             Qt::SolidLine, Qt::RoundCap));
        // Each dash points up from 45% to 90% of the radius, and the rotation after it turns the
        // next dash a further 45 degrees.
        painter->drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter->rotate(360.0 / kSpinnerDashes);
    }
    painter->restore();
}

void drawPicture(QPainter* painter, const QImage& image, const QRectF& frame, PictureFit fit,
                 qreal radius) {
    if (image.isNull() || frame.isEmpty()) return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(frame, radius, radius);
        painter->setClipPath(clip, Qt::IntersectClip);
    } else {
        painter->setClipRect(frame, Qt::IntersectClip);
    }
    const QSizeF natural = image.size();
    const QSizeF drawn =
        natural.scaled(frame.size(), fit == PictureFit::cover ? Qt::KeepAspectRatioByExpanding
                                                              : Qt::KeepAspectRatio);
    const QRectF target(frame.center().x() - drawn.width() / 2,
                        frame.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
    painter->drawImage(target, image);
    painter->restore();
}

QSize deviceBox(const QSizeF& box, const QPainter* painter) {
    const qreal ratio =
        painter && painter->device() ? painter->device()->devicePixelRatioF() : qreal(1);
    // Rounding up, with a minimum of 1, keeps the decode at least as large as the area it fills:
    // 100.5 by 40 at ratio 2 gives 201 by 80.
    return QSize(std::max(1, int(std::ceil(box.width() * ratio))),
                 std::max(1, int(std::ceil(box.height() * ratio))));
}

} // namespace kivo::BodyPaint
