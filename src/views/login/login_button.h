#pragma once

#include <QAbstractButton>

namespace kivo {

class BusySpinner;

// "登 录": white on the accent, full width; dimmed while the form is
// incomplete, with a spinner beside the text while a login runs. Return
// and Space press it while it has the focus.
class LoginButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LoginButton(QWidget* parent = nullptr);

    // Full accent when the form can be sent, dimmed otherwise.
    void setReady(bool ready);
    bool ready() const { return m_ready; }
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    // The fill's opacity: 1 when ready, the dimmed value otherwise.
    qreal fillOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeSpinner();

    bool m_ready = false;
    bool m_busy = false;
    BusySpinner* m_spinner = nullptr;
};

} // namespace kivo
