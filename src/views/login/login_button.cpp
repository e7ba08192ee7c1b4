/*
 * Paints a full-width login button whose accent fill is dimmed until the form is ready and which
 * shows a child spinner beside its label while busy. setReady and setBusy store their flags and
 * repaint. setBusy also shows or hides the spinner and places it, and resizeEvent places it again.
 * paintEvent reads both flags and the spinner's geometry, so the label lines up with wherever
 * placeSpinner last put the spinner. Return is offered first to pressOnReturn, and keys it does
 * not take go to the base button.
 */
#include "views/login/login_button.h"

#include "views/common/busy_spinner.h"
#include "views/common/button_return_key.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/theme.h"
#include "views/login/login_style.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

using namespace LoginStyle;

LoginButton::LoginButton(QWidget* parent)
    : QAbstractButton(parent) {
    setText(QStringLiteral("登 录"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = this->font();
    font.setPixelSize(kButtonTextSize);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    // The spinner is parented to the button and stays hidden until setBusy(true).
    m_spinner = new BusySpinner(kButtonSpinnerSize, Qt::white, this);
    m_spinner->hide();
}

void LoginButton::setReady(bool ready) {
    // An unchanged value returns early, so the view's repeated update passes cause no extra
    // repaint.
    if (m_ready == ready) return;
    m_ready = ready;
    update();
}

void LoginButton::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    // The spinner's place depends on the current size and text width, so it is recomputed here as
    // well as on resize.
    m_spinner->setVisible(busy);
    placeSpinner();
    update();
}

qreal LoginButton::fillOpacity() const {
    return m_ready ? 1.0 : kButtonDimmedOpacity;
}

QSize LoginButton::sizeHint() const {
    // The width is the card's inner width, 380 - 2 × 24 = 332 px, and the height is one text line
    // plus 12 px above and below.
    return {kCardWidth - 2 * kCardPadding, fontMetrics().height() + 2 * kButtonPadV};
}

namespace {

int textWidth(const QAbstractButton& button) {
    return button.fontMetrics().horizontalAdvance(button.text());
}

} // namespace

void LoginButton::placeSpinner() {
    // The spinner, the gap and the text are centred as one group. With a 332 px button and 40 px
    // of text, total = 14 + 6 + 40 = 60 and left = (332 - 60) / 2 = 136.
    const int total = kButtonSpinnerSize + kButtonSpinnerGap + textWidth(*this);
    const int left = (width() - total) / 2;
    // The spinner is centred vertically: on a 44 px tall button it starts (44 - 14) / 2 = 15 px
    // down.
    m_spinner->setGeometry(left, (height() - kButtonSpinnerSize) / 2, kButtonSpinnerSize,
                           kButtonSpinnerSize);
}

void LoginButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void LoginButton::keyPressEvent(QKeyEvent* event) {
    // Return here sends the form, as it does in the password box.
    if (!pressOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void LoginButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn in the accent colour: on the accent fill it would
    // not show.
    const qreal inset = KeyboardFocusRing::isShownOn(this) ? kButtonOutlineInset : 0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                        kButtonRadius - inset / 2, kButtonRadius - inset / 2);
    QColor fill = Theme::primary();
    // The alpha is 1.0 when ready and 0.45 otherwise.
    fill.setAlphaF(float(fillOpacity()));
    painter.fillPath(path, fill);
    painter.setPen(Qt::white);
    QRect textRect = rect();
    // While busy, the text starts 6 px right of the spinner and is left-aligned, so the pair stays
    // centred as placeSpinner computed. Otherwise the text is centred in the whole button.
    if (m_busy) textRect.setLeft(m_spinner->geometry().right() + kButtonSpinnerGap);
    painter.drawText(textRect, (m_busy ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                     text());
}

} // namespace kivo
