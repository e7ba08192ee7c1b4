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

// The audio call's card: the peer, the status, the buttons, and a nearly
// invisible media host that keeps the call page in the panel's window.
class CallOverlayView : public QWidget {
    Q_OBJECT
public:
    // web: the web engine's views, which run the call page; null: none.
    CallOverlayView(CallController& call, WebViews* web, QWidget* parent = nullptr);

    // Reads the controller's fields again.
    void refresh();

    AvatarView* avatar() const { return m_avatar; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* statusLabel() const { return m_status; }
    CallButtonRow* buttons() const { return m_buttons; }
    CallMediaHost* mediaHost() const { return m_mediaHost; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CallController> m_call;
    AvatarView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_status = nullptr;
    CallButtonRow* m_buttons = nullptr;
    CallMediaHost* m_mediaHost = nullptr;
};

} // namespace kivo
