#pragma once

#include <QFont>

class QColor;
class QLabel;
class QString;
class QWidget;

namespace kivo {

// How a label's font size is counted.
enum class FontSizeUnit { point, pixel };

// `base` at a size in pixels and a weight: how views and painters size text.
QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal);

// A plain-text label in its parent's font at one size and weight, in one
// text colour. Labels show names and texts from the server or a peer, so
// they never read markup.
QLabel* makePlainLabel(const QString& text, int size, FontSizeUnit unit, QFont::Weight weight,
                       const QColor& colour, QWidget* parent);

// A tooltip that shows the text as it is: a tooltip reads markup whenever
// its text looks like some ("<img src=…>"), so such a text goes in escaped
// inside markup of ours; any other text stays as it is.
QString plainToolTip(const QString& text);
// Sets that tooltip, and the text itself as the widget's accessible name.
void setPlainToolTip(QWidget* widget, const QString& text);

} // namespace kivo
