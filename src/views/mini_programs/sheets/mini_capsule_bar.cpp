/*
 * Builds the capsule's three flat buttons, passes their clicks on as the widget's own signals, and
 * lays out and paints the capsule at the current scale. place() does all the layout: the
 * constructor and setScale both call it to size the widget, set the buttons left to right with a
 * divider's gap after each, and rebuild the icons for the scale and the device pixel ratio.
 * paintEvent draws the shadow, the translucent body with its border, and the dividers in the gaps
 * after the first two buttons, so it relies on the geometry place() left.
 */
#include "views/mini_programs/sheets/mini_capsule_bar.h"

#include "views/common/symbol_icon.h"
#include "views/mini_programs/mini_programs_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace kivo {

using namespace MiniProgramsStyle;

namespace {

// Shadow, border and dividers are all black that differs only in alpha.
QColor capsuleBlackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// A borderless button whose whole rectangle answers, named by its hover
// help.
QToolButton* makeButton(const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not take focus from the page.
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// The close symbol: a ring around a dot.
QPixmap closeSymbol(int size, qreal ratio) {
    // The pixmap is sized in device pixels and marked with the ratio so it paints at `size`
    // logical points: size 20 at ratio 2 gives 40 × 40 pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Ring, stroke and dot are given in the ring's design units; `unit` converts them so that the
    // ring fills `size`.
    const qreal unit = size / Capsule::kRingSize;
    const qreal stroke = Capsule::kRingStroke * unit;
    painter.setPen(QPen(Capsule::symbol(), stroke));
    // Inset by half the stroke so the pen's outer edge stays inside the pixmap.
    painter.drawEllipse(QRectF(stroke / 2, stroke / 2, size - stroke, size - stroke));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Capsule::symbol());
    const qreal dot = Capsule::kDotSize * unit;
    painter.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
    return pixmap;
}

} // namespace

MiniCapsuleBar::MiniCapsuleBar(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_more = makeButton(QStringLiteral("更多"), this);
    m_minimise = makeButton(QStringLiteral("收起"), this);
    m_close = makeButton(QStringLiteral("关闭"), this);
    connect(m_more, &QToolButton::clicked, this, &MiniCapsuleBar::moreClicked);
    connect(m_minimise, &QToolButton::clicked, this, &MiniCapsuleBar::minimiseClicked);
    connect(m_close, &QToolButton::clicked, this, &MiniCapsuleBar::closeClicked);
    // Laid out at scale 1 so the widget has a size and icons before any setScale.
    place();
}

QSizeF MiniCapsuleBar::naturalSize() {
    return {Capsule::kMoreWidth + Capsule::kMinimiseWidth + Capsule::kCloseWidth +
                2 * Capsule::kDividerWidth,
            qreal(Capsule::kHeight)};
}

void MiniCapsuleBar::setScale(qreal scale) {
    m_scale = scale;
    place();
}

void MiniCapsuleBar::place() {
    const qreal s = m_scale;
    // Room below the capsule for its shadow.
    setFixedSize(qCeil(naturalSize().width() * s),
                 qCeil((naturalSize().height() + Capsule::kShadowY + Capsule::kShadowRadius) * s));
    // Buttons span only the capsule's height, not the shadow room below it.
    const int height = qRound(Capsule::kHeight * s);
    // x accumulates unrounded and each left edge is rounded on its own, so rounding errors do not
    // add up across the three buttons.
    qreal x = 0;
    const auto put = [&](QToolButton* button, int width) {
        button->setGeometry(qRound(x), 0, qRound(width * s), height);
        x += width * s + Capsule::kDividerWidth * s;
    };
    // Order matters: paintEvent puts dividers right after the first two buttons.
    put(m_more, Capsule::kMoreWidth);
    put(m_minimise, Capsule::kMinimiseWidth);
    put(m_close, Capsule::kCloseWidth);

    const qreal ratio = devicePixelRatioF();
    // A floor of 6 pixels keeps the symbols visible at very small scales.
    const int symbol = std::max(6, qRound(Capsule::kSymbolSize * s));
    m_more->setIcon(
        SymbolIcon::pixmap(QStringLiteral("ellipsis"), symbol, Capsule::symbol(), ratio));
    m_minimise->setIcon(
        SymbolIcon::pixmap(QStringLiteral("minus"), symbol, Capsule::symbol(), ratio));
    const int ring = std::max(6, qRound(Capsule::kRingSize * s));
    m_close->setIcon(closeSymbol(ring, ratio));
    m_more->setIconSize({symbol, symbol});
    m_minimise->setIconSize({symbol, symbol});
    m_close->setIconSize({ring, ring});
    update();
}

void MiniCapsuleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = m_scale;
    // The half-pixel inset puts edges on pixel centres; the height covers the capsule only, and
    // the shadow room stays empty.
    const QRectF bar(0.5, 0.5, width() - 1, Capsule::kHeight * s - 1);
    // Half the height gives fully rounded ends.
    const qreal radius = bar.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(capsuleBlackAt(Capsule::kShadowOpacity));
    // The same shape shifted down and drawn first, so the body hides all of it but its lower edge.
    painter.drawRoundedRect(bar.translated(0, Capsule::kShadowY * s), radius, radius);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, float(Capsule::kFillOpacity)));
    const qreal border = Capsule::kBorderWidth * s;
    painter.setPen(QPen(capsuleBlackAt(Capsule::kBorderOpacity), border));
    // Inset by half the pen width so the border's stroke stays within the bar.
    painter.drawRoundedRect(bar.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius,
                            radius);

    painter.setPen(Qt::NoPen);
    painter.setBrush(capsuleBlackAt(Capsule::kDividerOpacity));
    const qreal dividerHeight = Capsule::kDividerHeight * s;
    for (const QToolButton* button : {m_more, m_minimise}) {
        // right() + 1 is the first pixel past the button, where place() left the divider's gap;
        // the divider is centred vertically on the bar.
        const QRectF divider(button->geometry().right() + 1, bar.center().y() - dividerHeight / 2,
                             Capsule::kDividerWidth * s, dividerHeight);
        painter.drawRect(divider);
    }
}

} // namespace kivo
