#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace kivo {

// The interface's symbols ("message.fill", "lock.fill", …): single-colour
// vector drawings tinted at the size and colour a view asks for.
namespace SymbolIcon {

// How many drawings are kept for the views that ask again; the least
// recently asked for goes first.
inline constexpr int kKeptDrawings = 256;

// The symbol drawn in a square of `pixelSize` device-independent pixels at
// the device pixel ratio; a null pixmap for an unknown name. Asked for again
// with the same values, it is the same pixmap (the same cacheKey()). Main
// thread only.
QPixmap pixmap(const QString& name, int pixelSize, const QColor& colour, qreal devicePixelRatio);

bool exists(const QString& name);

} // namespace SymbolIcon

} // namespace kivo
