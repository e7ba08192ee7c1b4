#pragma once

#include <QList>
#include <QPalette>
#include <QProxyStyle>

namespace kivo {

// The application's style, over the platform's own: it hands the style
// beneath one palette for alike colours when it draws scroll bars and
// sliders. Once the application palette is set, every widget holds a palette
// of its own, and the style keys the drawings it keeps in the application's
// pixmap cache (a scroll bar's groove and handle) by the palette's identity:
// each scroll bar of each view ever built would leave drawings there that
// nothing asks for again.
class SharedPaletteStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Palettes of more sets of colours are handed down as they come.
    static constexpr int kKeptPalettes = 16;

    // Over `base`, or over the platform's own style when there is none; the
    // style takes `base` over.
    explicit SharedPaletteStyle(QStyle* base = nullptr);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    QPalette shared(const QPalette& palette) const;

    mutable QList<QPalette> m_palettes;
};

} // namespace kivo
