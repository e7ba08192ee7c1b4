/*
 * Paints a phone around a content widget and scales it to fit the widget's size. The frame paints
 * a cached soft shadow, the gradient body and its border, the side buttons and a black screen, in
 * that order. The content widget is placed over the screen rect. A ScreenOverlay child, raised
 * above the content, draws the island, the home indicator and the body colour over the content's
 * square corners. resizeEvent gets the scale from scaleFor and calls place, so all geometry
 * derives from m_scale and the widget's size; scaleChanged follows once the children have moved.
 */
#include "views/mini_programs/sheets/iphone16pro_frame.h"

#include "views/mini_programs/mini_programs_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace kivo {

using namespace MiniProgramsStyle;

namespace {

// The side buttons: height and offsets from the phone's centre, in points.
struct SideButton {
    qreal height;
    qreal x;
    qreal y;
};
// This is half the body's width plus 1.5. Each 3-point-wide button is centred here, so it spans
// 214 to 217 points from the centre and starts right at the body's edge. The y offsets are
// fractions of the 900-point height above the centre, for example −0.22 × 900 = −198 for the top
// left button.
constexpr qreal kHalfBody = 428.0 / 2 + 1.5;
constexpr SideButton kSideButtons[] = {
    {28, -kHalfBody, -0.22 * 900},
    {52, -kHalfBody, -0.12 * 900},
    {52, -kHalfBody, -0.02 * 900},
    {88, kHalfBody, -0.08 * 900},
};
// The blur of the body's shadow, drawn as rings of falling strength.
constexpr int kShadowSteps = 14;

QColor whiteAt(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
QColor frameBlackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

} // namespace

// The island, the home indicator and the screen's corners, over the content.
class IPhone16ProFrame::ScreenOverlay : public QWidget {
public:
    explicit ScreenOverlay(IPhone16ProFrame* frame)
        : QWidget(frame)
        , m_frame(frame) {
        // Mouse events pass through to the content below, and no background is filled, so only the
        // painted shapes cover the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal s = m_frame->scale();
        // The content's corners outside the screen's curve show the body
        // again, drawn in the frame's own coordinates.
        painter.save();
        // Translating by the overlay's negative position draws in the frame's coordinates. This
        // lines the bodyFill gradient, built on the frame's body rect, up with the body painted
        // beneath. The rect minus its rounded version leaves only the four corner pieces.
        painter.translate(-pos());
        const QRectF area(pos(), size());
        QPainterPath corners;
        corners.addRect(area);
        QPainterPath rounded;
        rounded.addRoundedRect(area, Phone::kScreenRadius * s, Phone::kScreenRadius * s);
        painter.fillPath(corners.subtracted(rounded), m_frame->bodyFill());
        painter.restore();

        // From here on, shapes are given in unscaled screen points. For example, the island's left
        // edge is (402 − 126) / 2 = 138, and the home indicator's top is 874 − 8 − 5 = 861.
        painter.scale(s, s);
        const QRectF screen(0, 0, Phone::kScreen.width(), Phone::kScreen.height());

        const QRectF island((screen.width() - Phone::kIsland.width()) / 2, Phone::kIslandTop,
                            Phone::kIsland.width(), Phone::kIsland.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(island, island.height() / 2, island.height() / 2);
        // The lens and the sensor are centred vertically on the island, inset 14 points from its
        // left and right ends.
        const qreal middle = island.center().y();
        painter.setBrush(Phone::lens());
        painter.drawEllipse(QRectF(island.left() + Phone::kIslandInset,
                                   middle - Phone::kLensSize / 2, Phone::kLensSize,
                                   Phone::kLensSize));
        painter.setBrush(Phone::sensor());
        const QRectF sensor(island.right() - Phone::kIslandInset - Phone::kSensor.width(),
                            middle - Phone::kSensor.height() / 2, Phone::kSensor.width(),
                            Phone::kSensor.height());
        painter.drawRoundedRect(sensor, sensor.height() / 2, sensor.height() / 2);

        const QRectF home((screen.width() - Phone::kHomeIndicator.width()) / 2,
                          screen.height() - Phone::kHomeIndicatorBottom -
                              Phone::kHomeIndicator.height(),
                          Phone::kHomeIndicator.width(), Phone::kHomeIndicator.height());
        painter.setBrush(whiteAt(Phone::kHomeIndicatorOpacity));
        painter.drawRoundedRect(home, home.height() / 2, home.height() / 2);
    }

private:
    IPhone16ProFrame* m_frame;
};

IPhone16ProFrame::IPhone16ProFrame(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay is created here, in the constructor, so place can always position it.
    m_overlay = new ScreenOverlay(this);
}

// Fits the frame's height and the body's width, each after subtracting the margin, and never
// scales up past 1. For a tiny area the result can reach zero or below, so resizeEvent clamps it
// to at least 0.1.
qreal IPhone16ProFrame::scaleFor(QSize area) {
    return std::min({1.0, (area.height() - Runtime::kMargin) / Phone::kFrame.height(),
                     (area.width() - Runtime::kMargin) / Phone::kBody.width()});
}

void IPhone16ProFrame::setContent(QWidget* content) {
    // Replacing the content schedules the old widget for deletion. Passing the current widget
    // again keeps it, and passing null removes it. New content is reparented and shown, then place
    // puts it under the overlay.
    if (m_content && m_content != content) m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    place();
}

QRectF IPhone16ProFrame::phoneRect() const {
    const QSizeF size = Phone::kFrame * m_scale;
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
            size.height()};
}

// The body shares the phone rect's centre. It is 20 scaled points narrower and just as tall.
QRectF IPhone16ProFrame::bodyRect() const {
    const QRectF phone = phoneRect();
    const QSizeF body = Phone::kBody * m_scale;
    return {phone.center().x() - body.width() / 2, phone.center().y() - body.height() / 2,
            body.width(), body.height()};
}

// The frame's body and the overlay's corners both use this gradient, so they show the same
// diagonal fill.
QLinearGradient IPhone16ProFrame::bodyFill() const {
    const QRectF body = bodyRect();
    QLinearGradient fill(body.topLeft(), body.bottomRight());
    fill.setColorAt(0, Phone::bodyTop());
    fill.setColorAt(0.5, Phone::bodyMiddle());
    fill.setColorAt(1, Phone::bodyBottom());
    return fill;
}

QRect IPhone16ProFrame::screenRect() const {
    const QRectF phone = phoneRect();
    const QSizeF screen = QSizeF(Phone::kScreen) * m_scale;
    // The rect is rounded to integer pixels because widget geometry takes a QRect.
    return QRectF(phone.center().x() - screen.width() / 2, phone.center().y() - screen.height() / 2,
                  screen.width(), screen.height())
        .toRect();
}

void IPhone16ProFrame::place() {
    const QRect screen = screenRect();
    if (m_content) m_content->setGeometry(screen);
    m_overlay->setGeometry(screen);
    // The overlay is raised every time so that it stays above content set after the overlay was
    // created.
    m_overlay->raise();
    update();
}

void IPhone16ProFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const qreal scale = std::max(0.1, scaleFor(event->size()));
    const bool changed = !qFuzzyCompare(scale, m_scale);
    m_scale = scale;
    place();
    // The signal is emitted after place, so listeners see the new geometry. The fuzzy comparison
    // skips tiny floating-point changes.
    if (changed) Q_EMIT scaleChanged(m_scale);
}

void IPhone16ProFrame::paintShadow(QPainter& painter, const QRectF& body) {
    const QSize size = body.size().toSize();
    // The pixmap is cached for one integer body size and rebuilt only when that size changes.
    if (m_shadow.isNull() || m_shadowFor != size) {
        const qreal radius = Phone::kShadowRadius * m_scale;
        // A padding of the rounded-up radius on each side makes room for the largest ring. At
        // scale 1, a radius of 28 gives a pixmap of 484 by 956.
        const int margin = qCeil(radius);
        QPixmap pixmap(size + QSize(2 * margin, 2 * margin));
        pixmap.fill(Qt::transparent);
        QPainter shadow(&pixmap);
        shadow.setRenderHint(QPainter::Antialiasing);
        shadow.setPen(Qt::NoPen);
        // Rings are drawn from largest to smallest, each with the same faint alpha of 0.45 / 14. A
        // point covered by more rings ends up darker, so the shadow fades outward and is strongest
        // under the body, where all 14 overlap. Each ring's corner grows with it, so the corners
        // stay concentric.
        for (int i = kShadowSteps; i >= 1; --i) {
            const qreal grow = radius * i / kShadowSteps;
            shadow.setBrush(frameBlackAt(Phone::kShadowOpacity / kShadowSteps));
            const QRectF ring = QRectF(margin, margin, size.width(), size.height())
                                    .adjusted(-grow, -grow, grow, grow);
            const qreal corner = Phone::kBodyRadius * m_scale + grow;
            shadow.drawRoundedRect(ring, corner, corner);
        }
        shadow.end();
        m_shadow = pixmap;
        m_shadowFor = size;
    }
    // The margin is recovered from the cached pixmap, and the shadow is moved down by the scaled
    // offset.
    const qreal margin = (m_shadow.width() - size.width()) / 2.0;
    painter.drawPixmap(
        QPointF(body.left() - margin, body.top() - margin + Phone::kShadowY * m_scale), m_shadow);
}

void IPhone16ProFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF phone = phoneRect();
    const qreal s = m_scale;
    const QRectF body = bodyRect();
    paintShadow(painter, body);

    const QLinearGradient fill = bodyFill();
    const qreal corner = Phone::kBodyRadius * s;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(body, corner, corner);
    QLinearGradient border(body.topLeft(), body.bottomRight());
    border.setColorAt(0, whiteAt(Phone::kBorderTop));
    border.setColorAt(0.5, whiteAt(Phone::kBorderMiddle));
    border.setColorAt(1, frameBlackAt(Phone::kBorderBottom));
    const qreal line = Phone::kBorderWidth * s;
    painter.setPen(QPen(QBrush(border), line));
    painter.setBrush(Qt::NoBrush);
    // The rect is inset by half the pen width so the stroke stays inside the body's outline.
    painter.drawRoundedRect(body.adjusted(line / 2, line / 2, -line / 2, -line / 2), corner,
                            corner);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Phone::sideButton());
    for (const SideButton& button : kSideButtons) {
        const QRectF rect(phone.center().x() + (button.x - Phone::kSideButtonWidth / 2) * s,
                          phone.center().y() + (button.y - button.height / 2) * s,
                          Phone::kSideButtonWidth * s, button.height * s);
        painter.drawRoundedRect(rect, Phone::kSideButtonRadius * s, Phone::kSideButtonRadius * s);
    }

    // The black screen shows wherever the content does not cover it, or everywhere when no content
    // is set.
    painter.setBrush(Qt::black);
    const qreal screenCorner = Phone::kScreenRadius * s;
    painter.drawRoundedRect(screenRect(), screenCorner, screenCorner);
}

} // namespace kivo
