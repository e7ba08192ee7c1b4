/*
 * Hosts the red packet flow in a dialog with two faces in a stacked layout, the envelope and the
 * claim detail pane. Signals from both faces either start flow tasks or close the dialog, and
 * every change of the flow calls refresh. refresh updates only the face for the current phase,
 * switches to it and animates the dialog's fixed size toward that phase's size. The status load
 * and the appear motion start on the first show only.
 */
#include "views/chat/sheets/open_red_packet_sheet.h"

#include "views/chat/sheets/open_red_packet_flow.h"
#include "views/chat/sheets/payment_style.h"
#include "views/chat/sheets/red_packet_detail_pane.h"
#include "views/chat/sheets/red_packet_envelope_view.h"

#include <QStackedLayout>
#include <QVariantAnimation>

namespace kivo {

using Phase = OpenRedPacketFlow::Phase;

OpenRedPacketSheet::OpenRedPacketSheet(PaymentStore& store, ChatMessage message, QWidget* parent)
    : QDialog(parent)
    , m_flow(new OpenRedPacketFlow(store, std::move(message), this)) {
    setWindowTitle(QStringLiteral("红包"));
    setFixedSize(OpenRedPacketStyle::kEnvelopeWidth, OpenRedPacketStyle::kEnvelopeHeight);
    m_faces = new QStackedLayout(this);
    m_faces->setContentsMargins(0, 0, 0, 0);
    m_envelope = new RedPacketEnvelopeView(this);
    m_faces->addWidget(m_envelope);
    m_detail = new RedPacketDetailPane(this);
    m_faces->addWidget(m_detail);

    m_resize = new QVariantAnimation(this);
    m_resize->setDuration(OpenRedPacketStyle::kFrameSpringMs);
    // OutBack passes the target size and settles back, giving the spring; the overshoot amount
    // comes from the style.
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(OpenRedPacketStyle::kSpringOvershoot);
    m_resize->setEasingCurve(spring);
    // The dialog has a fixed size, so each animation step must set both the minimum and maximum to
    // move the frame.
    connect(m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedSize(value.toSize()); });

    connect(m_envelope, &RedPacketEnvelopeView::openRequested, this,
            [this] { [[maybe_unused]] auto task = m_flow->openPacket(); });
    connect(m_envelope, &RedPacketEnvelopeView::detailRequested, this,
            [this] { [[maybe_unused]] auto task = m_flow->openDetail(); });
    connect(m_envelope, &RedPacketEnvelopeView::closeRequested, this, &QDialog::reject);
    // "返回" only changes the flow's phase; the face switch and resize follow through changed and
    // refresh.
    connect(m_detail, &RedPacketDetailPane::backRequested, m_flow, &OpenRedPacketFlow::back);
    connect(m_detail, &RedPacketDetailPane::closeRequested, this, &QDialog::reject);
    connect(m_flow, &OpenRedPacketFlow::changed, this, &OpenRedPacketSheet::refresh);
    connect(m_flow, &OpenRedPacketFlow::openedMotion, m_envelope,
            &RedPacketEnvelopeView::playOpenedMotion);
    // Runs while hidden, so the first size is set directly without animation.
    refresh();
}

bool OpenRedPacketSheet::showsDetail() const {
    return m_faces->currentWidget() == m_detail;
}

QSize OpenRedPacketSheet::targetSize() const {
    return m_flow->phase() == Phase::detail
               ? QSize(OpenRedPacketStyle::kDetailWidth, OpenRedPacketStyle::kDetailHeight)
               : QSize(OpenRedPacketStyle::kEnvelopeWidth, OpenRedPacketStyle::kEnvelopeHeight);
}

void OpenRedPacketSheet::refresh() {
    const bool detail = m_flow->phase() == Phase::detail;
    if (detail)
        m_detail->refresh(*m_flow);
    else
        m_envelope->refresh(*m_flow);
    m_faces->setCurrentWidget(detail ? static_cast<QWidget*>(m_detail) : m_envelope);
    const QSize target = targetSize();
    // A running animation is judged by where it ends, so repeated changes within one phase do not
    // restart it; e.g. while growing to the detail size, another detail refresh returns here and
    // the spring continues.
    const QSize heading =
        m_resize->state() == QAbstractAnimation::Running ? m_resize->endValue().toSize() : size();
    if (heading == target) return;
    // A hidden sheet jumps to the size; there is nothing to animate yet.
    if (!isVisible()) {
        setFixedSize(target);
        return;
    }
    m_resize->stop();
    // Starts from the size now, so a reversal midway continues from where the frame is instead of
    // snapping.
    m_resize->setStartValue(size());
    m_resize->setEndValue(target);
    m_resize->start();
}

void OpenRedPacketSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent can come again after the dialog was hidden; the flag keeps the appear motion and
    // status request to one each.
    if (m_started) return;
    m_started = true;
    m_envelope->playAppear();
    [[maybe_unused]] auto task = m_flow->loadStatus();
}

} // namespace kivo
