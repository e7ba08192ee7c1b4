/*
 * Gives the engine's call page a view inside this widget and keeps that view in step with the
 * page. attach runs once at construction and again on every pageChanged of a WebRTC engine, and
 * makes a new view through the web views only when the page differs from the one shown. An event
 * filter on the view keeps every widget that later appears inside it without focus.
 */
#include "views/calls/call_media_host.h"

#include "services/calls/call_controller.h"
#include "services/calls/call_webrtc_engine.h"
#include "views/calls/call_style.h"
#include "views/common/web_views.h"

#include <QEvent>
#include <QVBoxLayout>

namespace kivo {

CallMediaHost::CallMediaHost(CallController& call, WebViews* web, QWidget* parent)
    : QWidget(parent)
    , m_call(&call)
    , m_web(web) {
    resize(CallStyle::kMediaHostSize);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, CallStyle::kMediaBackground);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Any engine that is not a CallWebRTCEngine leaves m_engine null, so attach never finds a
    // page.
    m_engine = dynamic_cast<CallWebRTCEngine*>(&call.engine());
    if (m_engine) connect(m_engine, &CallWebRTCEngine::pageChanged, this, &CallMediaHost::attach);
    attach();
}

CallMediaHost::~CallMediaHost() {
    dropView();
}

void CallMediaHost::dropView() {
    m_shown = nullptr;
    if (!m_view) return;
    delete m_view;
    m_view = nullptr;
}

void CallMediaHost::attach() {
    CallPage* page = m_engine ? m_engine->page() : nullptr;
    // m_shown is a QPointer, so a destroyed page reads as null and no longer matches a new page;
    // the same live page keeps the view it already has.
    if (m_view && m_shown == page) return;
    dropView();
    if (!page || !m_web) return;
    m_view = m_web->makeCallView(*page, this);
    if (!m_view) return;
    m_shown = page;
    m_view->installEventFilter(this);
    // Done before the view enters the layout, and again from eventFilter for children that appear
    // later.
    keepViewOutOfTabChain();
    layout()->addWidget(m_view);
}

bool CallMediaHost::eventFilter(QObject* watched, QEvent* event) {
    // The engine puts a widget of its own into the view once it draws the
    // page, and that widget would take the focus.
    if (watched == m_view &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished))
        keepViewOutOfTabChain();
    return QWidget::eventFilter(watched, event);
}

void CallMediaHost::keepViewOutOfTabChain() {
    m_view->setFocusPolicy(Qt::NoFocus);
    for (QWidget* inner : m_view->findChildren<QWidget*>())
        inner->setFocusPolicy(Qt::NoFocus);
}

} // namespace kivo
