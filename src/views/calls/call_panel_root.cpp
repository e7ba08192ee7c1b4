/*
 * Holds whichever of the two call layouts fits the controller's call type, in a single grid cell
 * over black. Six controller signals lead to refresh. refresh rebuilds the layout when the call
 * type has changed and otherwise passes the refresh on. Focus and media requests go to whichever
 * layout exists.
 */
#include "views/calls/call_panel_root.h"

#include "services/calls/call_controller.h"
#include "views/calls/call_button_row.h"
#include "views/calls/call_media_host.h"
#include "views/calls/call_overlay_view.h"
#include "views/calls/call_style.h"
#include "views/calls/call_video_view.h"

#include <QApplication>
#include <QGridLayout>

namespace kivo {

CallPanelRoot::CallPanelRoot(CallController& call, WebViews* web, QWidget* parent)
    : QWidget(parent)
    , m_call(&call)
    , m_web(web) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, CallStyle::kPanelBackground);
    setPalette(palette);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    for (auto signal : {&CallController::callTypeChanged, &CallController::roleChanged,
                        &CallController::answeredChanged, &CallController::connectedChanged,
                        &CallController::peerChanged, &CallController::statusTextChanged})
        connect(&call, signal, this, &CallPanelRoot::refresh);
}

CallController* CallPanelRoot::call() const {
    return m_call;
}

void CallPanelRoot::build() {
    // Checked before the old layout is deleted, since the focus widget may be inside it; the new
    // layout's main button then takes the focus back.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    // The old layout goes first, so that its media host lets go of the page
    // before the new one takes it.
    delete m_audio;
    m_audio = nullptr;
    delete m_video;
    m_video = nullptr;
    // The constructor set a QGridLayout, so this cast holds.
    auto* grid = static_cast<QGridLayout*>(layout());
    m_shownType = m_call->callType();
    if (m_shownType == CallType::video) {
        m_video = new CallVideoView(*m_call, m_web, this);
        grid->addWidget(m_video, 0, 0);
    } else {
        m_audio = new CallOverlayView(*m_call, m_web, this);
        // The audio card keeps its fixed width and sits centred, while the video view fills the
        // whole cell.
        grid->addWidget(m_audio, 0, 0, Qt::AlignCenter);
    }
    if (hadFocus) focusMainButton();
}

void CallPanelRoot::focusMainButton() {
    if (m_audio) m_audio->buttons()->focusMainButton();
    if (m_video) m_video->buttons()->focusMainButton();
}

void CallPanelRoot::refresh() {
    if (!m_call) return;
    if (m_call->callType() != m_shownType) {
        // No refresh follows the rebuild, because each new layout calls its own refresh in its
        // constructor.
        build();
        return;
    }
    if (m_audio) m_audio->refresh();
    if (m_video) m_video->refresh();
}

void CallPanelRoot::layoutMedia() {
    if (m_audio) m_audio->mediaHost()->attach();
    if (m_video) m_video->mediaHost()->attach();
}

} // namespace kivo
