#pragma once

// A wrapped run of plain text laid out once and painted many times. Texts
// from the server or a peer go through here, so they are never read as
// markup.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace kivo {

struct BubbleTextBlock {
    std::shared_ptr<QTextLayout> layout; // null: nothing to draw
    QRect rect;                          // where it is drawn, in row coordinates
    QColor colour;

    // Lays text out within maxWidth (at most maxLines lines; 0: no limit).
    // rect gets the natural size at the origin; move it into place after.
    static BubbleTextBlock make(const QString& text, const QFont& font, int maxWidth,
                                const QColor& colour, int maxLines = 0);

    bool isEmpty() const { return !layout; }
    QSize size() const { return rect.size(); }
    void paint(QPainter* painter, const QPoint& rowOrigin) const;
};

} // namespace kivo
