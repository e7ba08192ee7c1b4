#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kivo {

class AvatarView;
class CallButtonRow;
class CallController;
class CallMediaHost;
class WebViews;

// The video call's layout: the call page fills it; an incoming call that is
// not yet answered shows the peer on a dimmed black instead; a bar at the
// bottom holds the call's text and buttons.
class CallVideoView : public QWidget {
    Q_OBJECT
public:
    // web: the web engine's views, which show the call page; null: none.
    CallVideoView(CallController& call, WebViews* web, QWidget* parent = nullptr);

    void refresh();

    CallMediaHost* mediaHost() const { return m_mediaHost; }
    QWidget* incomingOverlay() const { return m_overlay; }
    AvatarView* overlayAvatar() const { return m_overlayAvatar; }
    QLabel* overlayName() const { return m_overlayName; }
    QLabel* overlayStatus() const { return m_overlayStatus; }
    QWidget* bottomBar() const { return m_bar; }
    QLabel* barName() const { return m_barName; }
    QLabel* barStatus() const { return m_barStatus; }
    CallButtonRow* buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    QPointer<CallController> m_call;
    CallMediaHost* m_mediaHost = nullptr;
    QWidget* m_overlay = nullptr;
    AvatarView* m_overlayAvatar = nullptr;
    QLabel* m_overlayName = nullptr;
    QLabel* m_overlayStatus = nullptr;
    QWidget* m_bar = nullptr;
    QLabel* m_barName = nullptr;
    QLabel* m_barStatus = nullptr;
    CallButtonRow* m_buttons = nullptr;
};

} // namespace kivo
