#pragma once

#include <QWidget>

namespace kivo {

// A painted stand-in for the desktop's blurred glass: a dark translucent
// layer. Where the window is see-through (a compositor runs and the glass
// look is on) the desktop shows through it; elsewhere it darkens what lies
// beneath inside the window.
class KivoVisualEffect : public QWidget {
    Q_OBJECT
public:
    enum class Material { HudWindow, HeaderView };

    explicit KivoVisualEffect(Material material, QWidget* parent = nullptr);

    Material material() const { return m_material; }
    void setMaterial(Material material);

    // Paints the material into a rectangle; shared by the glass backgrounds.
    static void paint(QPainter& painter, const QRectF& rect, Material material);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Material m_material;
};

// The glass behind a top bar: the header material under a dark top-to-bottom
// gradient (black 0.28 to 0.18).
class LiquidGlassHeaderBackground : public QWidget {
    Q_OBJECT
public:
    explicit LiquidGlassHeaderBackground(QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kivo
