#pragma once

#include <QObject>
#include <QPointer>

namespace kivo {

class CallController;
class CallPanelRoot;
class CallPanelWindow;
class WebViews;

// Shows the call panel while the call controller presents a call. The panel
// is made on the first call and then reused, hidden between calls, for the
// whole run. Showing and hiding happen on a later turn of the main loop,
// once the controller's request has returned and its fields are set, and
// only the last request of a turn counts: a storm of calls that begin and
// end within one turn shows and hides the panel once at most.
class CallPanelPresenter : public QObject {
    Q_OBJECT
public:
    explicit CallPanelPresenter(QObject* parent = nullptr);
    ~CallPanelPresenter() override;

    // The program's presenter, made on first use and kept for the run.
    static CallPanelPresenter& shared();

    // Follows this controller from now on, instead of any earlier one; web
    // (the web engine's views, which show the call page) may be null.
    void attach(CallController* call, WebViews* web = nullptr);

    CallPanelWindow* panel() const;
    CallPanelRoot* root() const;

private:
    void onPresentation(bool presented);
    void applyPresentation();
    void show();

    QPointer<CallController> m_call;
    WebViews* m_web = nullptr;
    QPointer<CallPanelWindow> m_panel;
    QPointer<CallPanelRoot> m_root;
    QMetaObject::Connection m_presentation;
    // The last request and the call it was for; the call on the panel.
    bool m_wanted = false;
    quint64 m_wantedCall = 0;
    quint64 m_shownCall = 0;
    bool m_applyPosted = false;
};

} // namespace kivo
