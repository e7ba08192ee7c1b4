#pragma once

#include <QFont>

class QColor;
class QLabel;
class QString;
class QWidget;

namespace kivo {

// How a label's font size is counted.
enum class FontSizeUnit { point, pixel };

// A plain-text label in its parent's font at one size and weight, in one
// text colour. Labels show names and texts from the server or a peer, so
// they never read markup.
QLabel* makePlainLabel(const QString& text, int size, FontSizeUnit unit, QFont::Weight weight,
                       const QColor& colour, QWidget* parent);

} // namespace kivo
