#pragma once

#include <QPointer>
#include <QWidget>

namespace kivo {

class CallController;
class CallPage;
class CallWebRTCEngine;
class WebViews;

// Puts the call page of the controller's engine on screen. The page runs in
// the engine whether or not it is shown; this host only gives it a view
// (made by the web engine's views), and follows the engine when it makes or
// drops a page. An engine without a page, a page that is not the web
// engine's, or no web engine at all leaves a black rectangle.
//
// The page is only a picture (the videos and a line of status, no control):
// neither the view nor anything inside it is a stop of the Tab key, so the
// keyboard goes from one call button to the next. The layout that shows it
// names it for screen readers.
class CallMediaHost : public QWidget {
    Q_OBJECT
public:
    CallMediaHost(CallController& call, WebViews* web, QWidget* parent = nullptr);
    ~CallMediaHost() override;

    // Shows the engine's current page, making or dropping the view.
    void attach();
    // The view on show; null while there is no page.
    QWidget* view() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropView();
    void keepViewOutOfTabChain();

    QPointer<CallController> m_call;
    QPointer<CallWebRTCEngine> m_engine;
    WebViews* m_web = nullptr;
    QWidget* m_view = nullptr;
    // The page the view shows.
    QPointer<CallPage> m_shown;
};

} // namespace kivo
