/*
 * Draws a fixed 200 px white rounded box that shows a QR image generated from the payload. Without
 * an image it shows a spinner while busy, and otherwise a hint text. setPayload regenerates the
 * image only when the payload changes, and a failed generation leaves a null image. setPayload and
 * setBusy both re-evaluate the spinner's visibility and repaint, and paintEvent picks what to draw
 * from showsCode and m_busy.
 */
#include "views/login/qr_code_box.h"

#include "views/common/busy_spinner.h"
#include "views/common/theme.h"
#include "views/login/login_style.h"
#include "views/login/qr_code_image.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

using namespace LoginStyle;

QRCodeBox::QRCodeBox(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(kQRBoxSize, kQRBoxSize);
    setAccessibleName(QStringLiteral("二维码"));
    m_spinner = new BusySpinner(kQRSpinnerSize, Theme::textSecondary(), this);
    // The spinner is centred: (200 - 22) / 2 = 89 px from the top and the left.
    m_spinner->move((kQRBoxSize - kQRSpinnerSize) / 2, (kQRBoxSize - kQRSpinnerSize) / 2);
    m_spinner->resize(kQRSpinnerSize, kQRSpinnerSize);
    m_spinner->hide();
}

void QRCodeBox::setPayload(const QString& payload) {
    if (payload == m_payload) return;
    m_payload = payload;
    // A generation that yields nothing stores a null QImage.
    m_image = QRCodeImage::generate(payload).value_or(QImage());
    updateSpinner();
    update();
}

void QRCodeBox::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    updateSpinner();
    update();
}

bool QRCodeBox::showsSpinner() const {
    // A drawn code wins over busy, so the spinner shows only when there is no code and the flow is
    // busy.
    return !showsCode() && m_busy;
}

void QRCodeBox::updateSpinner() {
    m_spinner->setVisible(showsSpinner());
}

void QRCodeBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kQRBoxRadius, kQRBoxRadius);
    painter.fillPath(path, Qt::white);
    if (showsCode()) {
        // Smooth scaling is off, so the modules keep hard edges when the image is scaled into the
        // 180 px square.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The image sits (200 - 180) / 2 = 10 px in from each edge.
        const int offset = (kQRBoxSize - kQRImageSize) / 2;
        painter.drawImage(QRect(offset, offset, kQRImageSize, kQRImageSize), m_image);
    } else if (!m_busy) {
        // The hint is drawn only when there is neither a code nor a busy state, because the
        // spinner child fills the centre while busy.
        painter.setPen(Theme::textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, hintText());
    }
    // The outline is drawn last, over the fill and the content.
    painter.setPen(QPen(Theme::separator(), 1));
    painter.drawPath(path);
}

} // namespace kivo
