#include "views/calls/call_media_host.h"

#include "services/calls/call_controller.h"
#include "services/calls/call_web_page.h"
#include "services/calls/call_webrtc_engine.h"
#include "views/calls/call_style.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace kivo {

CallMediaHost::CallMediaHost(CallController& call, QWidget* parent)
    : QWidget(parent)
    , m_call(&call) {
    resize(CallStyle::kMediaHostSize);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, CallStyle::kMediaBackground);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_engine = dynamic_cast<CallWebRTCEngine*>(&call.engine());
    if (m_engine) connect(m_engine, &CallWebRTCEngine::pageChanged, this, &CallMediaHost::attach);
    attach();
}

CallMediaHost::~CallMediaHost() {
    dropView();
}

void CallMediaHost::dropView() {
    if (!m_view) return;
    delete m_view;
    m_view = nullptr;
}

void CallMediaHost::attach() {
    auto* page = m_engine ? qobject_cast<CallWebPage*>(m_engine->page()) : nullptr;
    QWebEnginePage* webPage = page ? page->webPage() : nullptr;
    if (m_view && m_view->page() == webPage) return;
    dropView();
    if (!webPage) return;
    m_view = new QWebEngineView(this);
    m_view->setPage(webPage);
    layout()->addWidget(m_view);
}

} // namespace kivo
