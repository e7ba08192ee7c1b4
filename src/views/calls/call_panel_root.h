#pragma once

#include "services/calls/call_types.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

class CallController;
class CallOverlayView;
class CallVideoView;
class WebViews;

// The call panel's content: the video layout for a video call, else the
// audio card centred on black. It follows every change of the controller.
class CallPanelRoot : public QWidget {
    Q_OBJECT
public:
    // web: the web engine's views, for the call page; null: none.
    CallPanelRoot(CallController& call, WebViews* web, QWidget* parent = nullptr);

    CallController* call() const;
    // The layout on show; exactly one of them is non-null.
    CallOverlayView* audioCard() const { return m_audio; }
    CallVideoView* videoView() const { return m_video; }

    // Shows the engine's page again (after the panel came on screen).
    void layoutMedia();
    // Gives the focus to the call's main button (see CallButtonRow).
    void focusMainButton();

private:
    void refresh();
    void build();

    QPointer<CallController> m_call;
    WebViews* m_web = nullptr;
    CallType m_shownType = CallType::audio;
    CallOverlayView* m_audio = nullptr;
    CallVideoView* m_video = nullptr;
};

} // namespace kivo
