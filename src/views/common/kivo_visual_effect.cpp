/*
 * Both widgets paint a flat translucent black fill and let mouse events pass to what lies beneath.
 * The header background reuses the static material paint and lays a vertical black gradient over
 * it. Because both paints are static, a caller can paint either look into any rectangle without
 * owning the widget.
 */
#include "views/common/kivo_visual_effect.h"

#include "views/common/common_style.h"

#include <QLinearGradient>
#include <QPainter>

namespace kivo {

using namespace CommonStyle;

KivoVisualEffect::KivoVisualEffect(Material material, QWidget* parent)
    : QWidget(parent)
    , m_material(material) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KivoVisualEffect::setMaterial(Material material) {
    if (m_material == material) return;
    m_material = material;
    update();
}

void KivoVisualEffect::paint(QPainter& painter, const QRectF& rect, Material material) {
    // Only HudWindow takes the HUD opacity; any other material, HeaderView included, takes the
    // header one.
    const qreal opacity =
        material == Material::HudWindow ? kHudMaterialOpacity : kHeaderMaterialOpacity;
    painter.fillRect(rect, blackAt(opacity));
}

void KivoVisualEffect::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_material);
}

LiquidGlassHeaderBackground::LiquidGlassHeaderBackground(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LiquidGlassHeaderBackground::paint(QPainter& painter, const QRectF& rect) {
    KivoVisualEffect::paint(painter, rect, KivoVisualEffect::Material::HeaderView);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, blackAt(kHeaderGradientTop));
    gradient.setColorAt(1, blackAt(kHeaderGradientBottom));
    painter.fillRect(rect, gradient);
}

void LiquidGlassHeaderBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect());
}

} // namespace kivo
