/*
 * Stacks three full-size layers by hand rather than with a layout: the media host at the bottom,
 * the incoming-call overlay over it, and the bottom bar of text and buttons on top. refresh works
 * out from the controller's role, answer and connection which layers and labels show, and fills
 * them. It then places the layers again, since the bar's height follows its visible labels.
 * resizeEvent places the layers as well.
 */
#include "views/calls/call_video_view.h"

#include "config/app_config.h"
#include "services/calls/call_controller.h"
#include "views/calls/call_button_row.h"
#include "views/calls/call_label.h"
#include "views/calls/call_media_host.h"
#include "views/calls/call_style.h"
#include "views/calls/call_view_state.h"
#include "views/common/avatar_view.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace kivo {

namespace {

// A plain fill or a top-to-bottom gradient behind a layer of the layout.
class FilledLayer : public QWidget {
public:
    // Given the same colour twice, as for the incoming overlay, the gradient paints as a flat
    // fill.
    FilledLayer(QColor top, QColor bottom, QWidget* parent)
        : QWidget(parent)
        , m_top(top)
        , m_bottom(bottom) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, m_top);
        gradient.setColorAt(1, m_bottom);
        painter.fillRect(rect(), gradient);
    }

private:
    QColor m_top;
    QColor m_bottom;
};
} // namespace

CallVideoView::CallVideoView(CallController& call, WebViews* web, QWidget* parent)
    : QWidget(parent)
    , m_call(&call) {
    m_mediaHost = new CallMediaHost(call, web, this);
    m_mediaHost->setAccessibleName(QStringLiteral("视频画面"));

    m_overlay =
        new FilledLayer(CallStyle::kIncomingOverlayColor, CallStyle::kIncomingOverlayColor, this);
    m_overlay->setObjectName(QStringLiteral("callIncomingOverlay"));
    auto* overlayStack = new QVBoxLayout(m_overlay);
    overlayStack->setSpacing(CallStyle::kOverlaySpacing);
    // A stretch above and below keeps the avatar, name and status together in the overlay's
    // vertical centre.
    overlayStack->addStretch();
    m_overlayAvatar = new AvatarView(QUrl(), CallStyle::kOverlayAvatarSize,
                                     CallStyle::kOverlayAvatarRadius, QString(), m_overlay);
    overlayStack->addWidget(m_overlayAvatar, 0, Qt::AlignHCenter);
    m_overlayName =
        makeCallLabel(CallStyle::kOverlayNamePt, QFont::DemiBold, CallStyle::kNameColor, m_overlay);
    overlayStack->addWidget(m_overlayName);
    m_overlayStatus = makeCallLabel(CallStyle::kOverlayStatusPt, QFont::Normal,
                                    CallStyle::kStatusColor, m_overlay);
    overlayStack->addWidget(m_overlayStatus);
    overlayStack->addStretch();

    m_bar = new FilledLayer(CallStyle::kBarGradientTop, CallStyle::kBarGradientBottom, this);
    m_bar->setObjectName(QStringLiteral("callBottomBar"));
    auto* barStack = new QVBoxLayout(m_bar);
    // No side margins are set, so the labels span the full width and centre their text, with 16 px
    // of padding above and 28 px below.
    barStack->setContentsMargins(0, CallStyle::kBarTopPadding, 0, CallStyle::kBarBottomPadding);
    barStack->setSpacing(CallStyle::kBarSpacing);
    m_barName = makeCallLabel(CallStyle::kBarNamePt, QFont::DemiBold, CallStyle::kNameColor, m_bar);
    barStack->addWidget(m_barName);
    m_barStatus =
        makeCallLabel(CallStyle::kBarStatusPt, QFont::Normal, CallStyle::kBarStatusColor, m_bar);
    barStack->addWidget(m_barStatus);
    m_buttons = new CallButtonRow(call, m_bar);
    barStack->addWidget(m_buttons);

    refresh();
}

void CallVideoView::refresh() {
    if (!m_call) return;
    const auto& peer = m_call->peer();
    const bool incoming = CallViewState::isIncoming(*m_call);
    const bool talking = CallViewState::isTalking(*m_call);

    // A ringing call shows the overlay on black alone: the page's own status
    // line, drawn under the overlay, would show through the dimming.
    m_mediaHost->setVisible(!incoming);
    m_overlay->setVisible(incoming);
    m_overlayAvatar->setUrl(peer ? AppConfig::resolveResourceURL(peer->avatar).value_or(QUrl())
                                 : QUrl());
    m_overlayName->setText(peer ? peer->nick : QStringLiteral("通话"));
    m_overlayStatus->setText(m_call->statusText());

    // While talking the bar names the peer (an empty line without one); a
    // ringing caller sees the status alone; an incoming call's overlay
    // already shows everything.
    m_barName->setVisible(talking);
    m_barName->setText(peer ? peer->nick : QString());
    // For a caller whose call is neither answered nor connected, only the bar status shows. For a
    // ringing callee neither bar label shows, which leaves the buttons alone in the bar.
    m_barStatus->setVisible(talking || (!incoming && m_call->role() == CallRole::caller));
    m_barStatus->setText(m_call->statusText());
    m_buttons->refresh();
    placeChildren();
}

void CallVideoView::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void CallVideoView::placeChildren() {
    m_mediaHost->setGeometry(rect());
    m_overlay->setGeometry(rect());
    // The height comes from the bar layout's size hint, which leaves out hidden labels, so the bar
    // shrinks to the buttons when both labels are hidden.
    const int barHeight = m_bar->layout()->sizeHint().height();
    m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
    // The layers are raised in this order on every placement: the overlay above the media host,
    // then the bar above both.
    m_overlay->raise();
    m_bar->raise();
}

} // namespace kivo
