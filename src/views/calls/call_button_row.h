#pragma once

#include <QPointer>
#include <QWidget>

namespace kivo {

class CallCircleButton;
class CallController;

// The call's buttons: reject and accept while an incoming call is not yet
// answered, hang up in every other state.
class CallButtonRow : public QWidget {
    Q_OBJECT
public:
    explicit CallButtonRow(CallController& call, QWidget* parent = nullptr);

    // Shows the buttons of the call's state; the focus, when it is in the
    // row, goes to the main button.
    void refresh();

    // Accept while an incoming call rings, else hang up: what Return or
    // Space on a panel that just appeared should do.
    CallCircleButton* mainButton() const;
    void focusMainButton();

    CallCircleButton* rejectButton() const { return m_reject; }
    CallCircleButton* acceptButton() const { return m_accept; }
    CallCircleButton* hangUpButton() const { return m_hangUp; }

private:
    QPointer<CallController> m_call;
    CallCircleButton* m_reject = nullptr;
    CallCircleButton* m_accept = nullptr;
    CallCircleButton* m_hangUp = nullptr;
};

} // namespace kivo
