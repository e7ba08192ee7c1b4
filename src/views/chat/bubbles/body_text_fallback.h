#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace kivo::BodyTextFallback {

// A bracketed stand-in ("[图片]") where a body has nothing else to show: one
// line in the body's placeholder font, at most maxWidth wide.
QSize sizeOf(const QString& text, int maxWidth);
void paint(QPainter* painter, const QRect& rect, const QString& text);

} // namespace kivo::BodyTextFallback
