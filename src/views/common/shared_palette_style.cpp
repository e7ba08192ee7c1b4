/*
 * Reroutes only scroll bar and slider drawing, swapping each option's palette for the first kept
 * palette with the same colours.
 */
#include "views/common/shared_palette_style.h"

#include <QStyleOptionSlider>

namespace kivo {

SharedPaletteStyle::SharedPaletteStyle(QStyle* base)
    : QProxyStyle(base) {
}

// Two scroll bars whose palettes hold the same colours both get copies of one kept palette. Once
// kKeptPalettes distinct sets are kept, any further set is handed down unchanged.
QPalette SharedPaletteStyle::shared(const QPalette& palette) const {
    for (const QPalette& kept : std::as_const(m_palettes)) {
        if (kept != palette) continue;
        QPalette same = kept;
        // Which group is current is the widget's state, not its colours.
        same.setCurrentColorGroup(palette.currentColorGroup());
        return same;
    }
    if (m_palettes.size() < kKeptPalettes) m_palettes.append(palette);
    return palette;
}

void SharedPaletteStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const {
    // Other complex controls, and any option that is not a slider option, go to the style beneath
    // unchanged.
    if (control == CC_ScrollBar || control == CC_Slider) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            QStyleOptionSlider alike(*slider);
            alike.palette = shared(slider->palette);
            QProxyStyle::drawComplexControl(control, &alike, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace kivo
