#pragma once

#include <QPointer>
#include <QWidget>

class QWebEngineView;

namespace kivo {

class CallController;
class CallWebRTCEngine;

// Puts the call page of the controller's engine on screen. The page runs in
// the engine whether or not it is shown; this host only gives it a view,
// and follows the engine when it makes or drops a page. An engine without a
// page (or one that is not the web engine) leaves a black rectangle.
class CallMediaHost : public QWidget {
    Q_OBJECT
public:
    explicit CallMediaHost(CallController& call, QWidget* parent = nullptr);
    ~CallMediaHost() override;

    // Shows the engine's current page, making or dropping the view.
    void attach();
    // The view on show; null while there is no page.
    QWebEngineView* view() const { return m_view; }

private:
    void dropView();

    QPointer<CallController> m_call;
    QPointer<CallWebRTCEngine> m_engine;
    QWebEngineView* m_view = nullptr;
};

} // namespace kivo
