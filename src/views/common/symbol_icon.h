#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace kivo {

// The interface's symbols ("message.fill", "lock.fill", …): single-colour
// vector drawings tinted at the size and colour a view asks for.
namespace SymbolIcon {

// The symbol drawn in a square of `pixelSize` device-independent pixels at
// the device pixel ratio; a null pixmap for an unknown name.
QPixmap pixmap(const QString& name, int pixelSize, const QColor& colour, qreal devicePixelRatio);

bool exists(const QString& name);

} // namespace SymbolIcon

} // namespace kivo
