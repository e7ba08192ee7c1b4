#pragma once

// A wrapped run of plain text laid out once and painted many times. Texts
// from the server or a peer go through here, so they are never read as
// markup. A block shows a bounded number of lines: a longer text shows its
// beginning, its last line ending in "…", and the layout's cost depends on
// what is shown, never on the length of the text.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace kivo {

struct BubbleTextBlock {
    // The whole text with its font, for the selection viewer; null: nothing
    // to draw. When the whole text is shown this is also what is drawn.
    std::shared_ptr<QTextLayout> layout;
    // What is drawn: `layout` itself, or the shown beginning of a longer
    // text laid out on its own.
    std::shared_ptr<QTextLayout> shown;
    QRect rect; // where it is drawn, in row coordinates
    QColor colour;
    bool cut = false; // only the beginning of the text is shown

    // Lays text out within maxWidth, at most maxLines lines (0: the bound
    // every block has, BubbleStyle::kTextMaxLines). rect gets the natural
    // size at the origin; move it into place after.
    static BubbleTextBlock make(const QString& text, const QFont& font, int maxWidth,
                                const QColor& colour, int maxLines = 0);

    bool isEmpty() const { return !layout; }
    // Whether only the beginning of the text is shown.
    bool isCut() const { return cut; }
    QSize size() const { return rect.size(); }
    void paint(QPainter* painter, const QPoint& rowOrigin) const;
};

} // namespace kivo
