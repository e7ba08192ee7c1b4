/*
 * Draws a checkable button as a fixed-size rounded track with a white knob at the left when off
 * and at the right when on. The colour of the on state can be changed with setTint, and a
 * one-pixel ring in that colour shows focus.
 */
#include "views/common/toggle_switch.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {
constexpr int kToggleTrackWidth = 32;
constexpr int kToggleTrackHeight = 18;
constexpr int kToggleKnobInset = 2;
} // namespace

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
    , m_tint(QColor(5, 173, 138)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::setTint(const QColor& colour) {
    m_tint = colour;
    update();
}

QSize ToggleSwitch::sizeHint() const {
    return {kToggleTrackWidth, kToggleTrackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 32×18 track at the widget's left edge, centred vertically, whatever the widget's size.
    const QRectF track(0, (height() - kToggleTrackHeight) / 2.0, kToggleTrackWidth,
                       kToggleTrackHeight);
    QColor fill = isChecked() ? m_tint : QColor(0, 0, 0, 40);
    // A disabled switch draws its fill at half its opacity, whether on or off.
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // With a track height of 18 and an inset of 2 the knob is 14 across; on, it sits at x = 32 − 2
    // − 14 = 16.
    const qreal knob = track.height() - 2 * kToggleKnobInset;
    const qreal x =
        isChecked() ? track.right() - kToggleKnobInset - knob : track.left() + kToggleKnobInset;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + kToggleKnobInset, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_tint, 1));
        // Inset by half a pixel so that the one-pixel pen falls inside the track's edge.
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2,
                                track.height() / 2);
    }
}

} // namespace kivo
