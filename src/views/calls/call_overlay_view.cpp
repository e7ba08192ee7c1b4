/*
 * Builds the audio card as one vertical stack, top to bottom: avatar, name, status, a centred line
 * naming the call kind, the button row and the hidden media host. refresh copies the controller's
 * peer, status and connection into these widgets and then lets the button row update itself. The
 * constructor runs it once, so the card is filled before it is first shown, and paintEvent draws
 * the rounded gradient behind everything.
 */
#include "views/calls/call_overlay_view.h"

#include "config/app_config.h"
#include "services/calls/call_controller.h"
#include "views/calls/call_button_row.h"
#include "views/calls/call_label.h"
#include "views/calls/call_media_host.h"
#include "views/calls/call_style.h"
#include "views/common/avatar_view.h"
#include "views/common/symbol_icon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kivo {

CallOverlayView::CallOverlayView(CallController& call, WebViews* web, QWidget* parent)
    : QWidget(parent)
    , m_call(&call) {
    setFixedWidth(CallStyle::kCardWidth);
    auto* stack = new QVBoxLayout(this);
    const int padding = CallStyle::kCardPadding;
    // With the 360 px card width and 36 px padding on each side, the content is 288 px wide.
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(CallStyle::kCardSpacing);

    m_avatar = new AvatarView(QUrl(), CallStyle::kCardAvatarSize, CallStyle::kCardAvatarRadius,
                              QString(), this);
    stack->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_name = makeCallLabel(CallStyle::kCardNamePt, QFont::DemiBold, CallStyle::kNameColor, this);
    m_name->setObjectName(QStringLiteral("callName"));
    stack->addWidget(m_name);
    m_status =
        makeCallLabel(CallStyle::kCardStatusPt, QFont::Normal, CallStyle::kStatusColor, this);
    m_status->setObjectName(QStringLiteral("callStatus"));
    stack->addWidget(m_status);

    auto* kind = new QWidget(this);
    auto* kindRow = new QHBoxLayout(kind);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(CallStyle::kCardKindSpacing);
    auto* kindSymbol = new QLabel(kind);
    const int symbolPx = CallStyle::kCardKindSymbolPx;
    kindSymbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("phone.fill"), symbolPx,
                                             CallStyle::kKindColor, devicePixelRatioF()));
    kindSymbol->setFixedSize(symbolPx, symbolPx);
    auto* kindText =
        makeCallLabel(CallStyle::kCardKindPt, QFont::Normal, CallStyle::kKindColor, kind);
    kindText->setText(QStringLiteral("语音通话"));
    // The stretches on both sides centre the symbol and its text as one group.
    kindRow->addStretch();
    kindRow->addWidget(kindSymbol);
    kindRow->addWidget(kindText);
    kindRow->addStretch();
    stack->addWidget(kind);

    auto* buttonArea = new QWidget(this);
    auto* buttonLayout = new QVBoxLayout(buttonArea);
    // Only the top margin is set, adding 12 px above the buttons on top of the stack's own
    // spacing.
    buttonLayout->setContentsMargins(0, CallStyle::kCardButtonsTopPadding, 0, 0);
    m_buttons = new CallButtonRow(call, buttonArea);
    buttonLayout->addWidget(m_buttons);
    stack->addWidget(buttonArea);

    // The call page stays in the window during an audio call too.
    m_mediaHost = new CallMediaHost(call, web, this);
    // The host stays shown rather than hidden: at 2 by 2 px with 0.01 opacity, and with mouse
    // events passing through, it draws next to nothing and takes no clicks.
    m_mediaHost->setFixedSize(CallStyle::kHiddenMediaHostSize);
    m_mediaHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* faint = new QGraphicsOpacityEffect(m_mediaHost);
    faint->setOpacity(CallStyle::kHiddenMediaHostOpacity);
    m_mediaHost->setGraphicsEffect(faint);
    stack->addWidget(m_mediaHost, 0, Qt::AlignHCenter);

    refresh();
}

void CallOverlayView::refresh() {
    // The controller is held by a QPointer; once it is gone, refresh leaves the card as it was.
    if (!m_call) return;
    const auto& peer = m_call->peer();
    // Without a peer, or when the avatar's resource URL cannot be resolved, the avatar gets an
    // empty URL.
    m_avatar->setUrl(peer ? AppConfig::resolveResourceURL(peer->avatar).value_or(QUrl()) : QUrl());
    m_name->setText(peer ? peer->nick : QStringLiteral("通话"));
    m_status->setText(m_call->statusText());
    QFont font = m_status->font();
    // The status is set in medium weight only while the call is connected.
    font.setWeight(m_call->connected() ? QFont::Medium : QFont::Normal);
    m_status->setFont(font);
    m_buttons->refresh();
}

void CallOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, CallStyle::kCardGradientTop);
    gradient.setColorAt(1, CallStyle::kCardGradientBottom);
    QPainterPath card;
    // Only the rounded path with 24 px corners is filled, so the widget's corners stay unpainted.
    card.addRoundedRect(QRectF(rect()), CallStyle::kCardRadius, CallStyle::kCardRadius);
    painter.fillPath(card, gradient);
}

} // namespace kivo
