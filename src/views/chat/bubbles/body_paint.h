#pragma once

// Drawing pieces every message body shares: fonts at the bodies' pixel
// sizes, wrapped and elided plain text, tinted symbols, card backgrounds,
// the loading spinner and remote pictures in their frames.

#include "services/avatars/remote_picture_loader.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace kivo::BodyPaint {

// The application font at a pixel size: the bodies' text.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
int lineHeight(const QFont& font);
// The text's advance on one line.
int textWidth(const QString& text, const QFont& font);
// The text on one line, elided at its end to fit width.
QString elided(const QString& text, const QFont& font, int width);
// The text wrapped into at most maxLines lines of width, the last elided.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines);
// Draws lines from the top-left corner, one line height apart; always as
// plain text.
void drawLines(QPainter* painter, const QPointF& topLeft, const QStringList& lines,
               const QFont& font, const QColor& colour);

QColor withOpacity(QColor colour, qreal opacity);
QColor secondaryText();
QColor tertiaryText();

// The symbol in a square, tinted; the tinted drawings are kept per size and
// colour.
void drawSymbol(QPainter* painter, const QString& name, const QRectF& square, const QColor& colour);
void fillRounded(QPainter* painter, const QRectF& rect, qreal radius, const QBrush& brush);
// White with continuous corners and a thin black outline.
void drawWhiteCard(QPainter* painter, const QRectF& rect);
void drawSpinner(QPainter* painter, const QPointF& centre, int side);
// A loaded picture scaled into its frame (contain keeps it whole and centred;
// cover fills and crops), clipped to corners of radius.
void drawPicture(QPainter* painter, const QImage& image, const QRectF& frame, PictureFit fit,
                 qreal radius);

// A box of logical points in device pixels: what a picture is decoded at.
QSize deviceBox(const QSizeF& box, const QPainter* painter);

} // namespace kivo::BodyPaint
