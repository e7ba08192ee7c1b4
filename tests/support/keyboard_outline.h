#pragma once

// A check for the view tests: whether the keyboard's outline (the accent
// coloured ring a painted list draws round the row or button the keyboard
// is on) is drawn along the edges of a rectangle of a widget.

#include "views/common/theme.h"

#include <QImage>
#include <QRect>
#include <QWidget>

namespace kivo::test {

// Whether each of the four edges of `rect` (in `widget`'s coordinates) has
// an accent pixel at its middle, or up to `slack` pixels inside it.
inline bool outlinedAt(QWidget* widget, const QRect& rect, int slack = 4) {
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    const QRgb accent = Theme::primary().rgb() & 0xFFFFFF;
    const auto accentFrom = [&](QPoint at, QPoint step) {
        for (int i = 0; i <= slack; ++i, at += step) {
            const QPoint pixel(int(at.x() * ratio), int(at.y() * ratio));
            if (shot.rect().contains(pixel) && (shot.pixel(pixel) & 0xFFFFFF) == accent)
                return true;
        }
        return false;
    };
    const QPoint centre = rect.center();
    return accentFrom({centre.x(), rect.top()}, {0, 1}) &&
           accentFrom({centre.x(), rect.bottom()}, {0, -1}) &&
           accentFrom({rect.left(), centre.y()}, {1, 0}) &&
           accentFrom({rect.right(), centre.y()}, {-1, 0});
}

} // namespace kivo::test
