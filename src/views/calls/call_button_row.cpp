/*
 * Builds one row of three call buttons and shows either reject with accept for an incoming call,
 * or hang-up alone otherwise. Clicks are forwarded to the CallController. refresh re-reads
 * CallViewState to switch between the two sets while keeping keyboard focus inside the row.
 * mainButton names accept for an incoming call and hang-up otherwise.
 */
#include "views/calls/call_button_row.h"

#include "views/calls/call_circle_button.h"
#include "views/calls/call_style.h"
#include "views/calls/call_view_state.h"
#include "views/common/theme.h"

#include <QApplication>
#include <QHBoxLayout>

namespace kivo {

CallButtonRow::CallButtonRow(CallController& call, QWidget* parent)
    : QWidget(parent)
    , m_call(&call) {
    // Zero margins and a stretch on each side keep the visible buttons centred, whichever set is
    // shown.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(CallStyle::kButtonRowSpacing);
    m_reject = new CallCircleButton(QStringLiteral("xmark"), CallStyle::kHangUpColor,
                                    QStringLiteral("拒绝"), this);
    m_reject->setObjectName(QStringLiteral("callReject"));
    m_accept = new CallCircleButton(QStringLiteral("phone.fill"), Theme::primary(),
                                    QStringLiteral("接听"), this);
    m_accept->setObjectName(QStringLiteral("callAccept"));
    m_hangUp = new CallCircleButton(QStringLiteral("phone.down.fill"), CallStyle::kHangUpColor,
                                    QStringLiteral("挂断"), this);
    m_hangUp->setObjectName(QStringLiteral("callHangUp"));
    row->addStretch();
    row->addWidget(m_reject);
    row->addWidget(m_accept);
    row->addWidget(m_hangUp);
    row->addStretch();
    // Each handler checks m_call before forwarding the click.
    connect(m_reject, &QAbstractButton::clicked, this, [this] {
        if (m_call) m_call->reject();
    });
    connect(m_accept, &QAbstractButton::clicked, this, [this] {
        if (m_call) m_call->accept();
    });
    connect(m_hangUp, &QAbstractButton::clicked, this, [this] {
        if (m_call) m_call->hangupOrCancel();
    });
    // The constructor calls refresh once so the row starts with the right set; nothing here
    // connects it to later call changes, so the owner has to call it again.
    refresh();
}

void CallButtonRow::refresh() {
    // hadFocus is sampled before any button is shown or hidden, because hiding the focused button
    // moves focus away from it.
    const bool incoming = m_call && CallViewState::isIncoming(*m_call);
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    // The new buttons come first, and the focus moves to the main one
    // before the button that had it goes: a hidden focus widget would pass
    // the focus on as if Tab had been pressed.
    for (CallCircleButton* button : {m_reject, m_accept, m_hangUp})
        if ((button == m_hangUp) != incoming) button->setVisible(true);
    // Example: an incoming call is accepted, so incoming becomes false. Hang-up is shown first and
    // given focus, and only then are reject and accept hidden, so Qt has no focus to pass along.
    if (hadFocus) focusMainButton();
    for (CallCircleButton* button : {m_reject, m_accept, m_hangUp})
        if ((button == m_hangUp) == incoming) button->setVisible(false);
}

CallCircleButton* CallButtonRow::mainButton() const {
    // Accept is the main action while a call rings in; hang-up is the main action at every other
    // time, including when m_call is null.
    return m_call && CallViewState::isIncoming(*m_call) ? m_accept : m_hangUp;
}

void CallButtonRow::focusMainButton() {
    // mainButton returns one of the buttons made in the constructor, so this call always has a
    // widget to focus.
    mainButton()->setFocus(Qt::OtherFocusReason);
}

} // namespace kivo
