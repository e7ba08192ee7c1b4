#include "views/calls/call_panel_presenter.h"

#include "services/calls/call_controller.h"
#include "util/log.h"
#include "views/calls/call_panel_root.h"
#include "views/calls/call_panel_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace kivo {

CallPanelPresenter::CallPanelPresenter(QObject* parent)
    : QObject(parent) {
}

CallPanelPresenter::~CallPanelPresenter() {
    delete m_panel.data();
}

CallPanelPresenter& CallPanelPresenter::shared() {
    // Lives as long as the program; the panel it owns is a window that must
    // not outlast the application object, so it is never destroyed late.
    static auto* presenter = new CallPanelPresenter;
    return *presenter;
}

CallPanelWindow* CallPanelPresenter::panel() const {
    return m_panel;
}

CallPanelRoot* CallPanelPresenter::root() const {
    return m_root;
}

void CallPanelPresenter::attach(CallController* call, WebViews* web) {
    disconnect(m_presentation);
    m_call = call;
    m_web = web;
    if (!call) return;
    m_presentation = connect(call, &CallController::presentationRequested, this,
                             &CallPanelPresenter::onPresentation);
}

void CallPanelPresenter::onPresentation(bool presented) {
    m_wanted = presented;
    m_wantedCall = m_call ? m_call->callSerial() : 0;
    if (m_applyPosted) return;
    m_applyPosted = true;
    QMetaObject::invokeMethod(this, &CallPanelPresenter::applyPresentation, Qt::QueuedConnection);
}

void CallPanelPresenter::applyPresentation() {
    m_applyPosted = false;
    const bool visible = m_panel && m_panel->isVisible();
    if (m_wanted) {
        if (visible && m_shownCall == m_wantedCall) return;
        show();
        m_shownCall = m_wantedCall;
        return;
    }
    if (!visible) return;
    m_panel->hide();
    logLine(QStringLiteral("[call] panel hidden"));
}

void CallPanelPresenter::show() {
    if (!m_call) return;
    if (!m_panel) {
        m_panel = new CallPanelWindow;
        connect(m_panel, &CallPanelWindow::closeRequested, this, [this] {
            if (m_call) m_call->hangupOrCancel();
        });
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_panel->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_panel->move(frame.topLeft());
        }
    }
    // A fresh root for this call; the old one goes first so that its media
    // host lets go of the engine's page.
    m_panel->setContent(nullptr);
    auto* root = new CallPanelRoot(*m_call, m_web, m_panel);
    m_panel->setContent(root);
    m_root = root;

    m_panel->show();
    // The keyboard works on the panel at once: Return or Space answers a
    // ringing call, or ends one that is on. The panel asks below to become
    // the active window; the window manager may refuse, and then the focus
    // waits in the panel until the user turns to it.
    root->focusMainButton();
    m_panel->raise();
    m_panel->activateWindow();
    // The page goes into the view once the panel is on screen.
    QTimer::singleShot(0, root, [root] { root->layoutMedia(); });
    logLine(QStringLiteral("[call] panel shown"));
}

} // namespace kivo
