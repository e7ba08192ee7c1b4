#pragma once

#include <QWidget>

namespace kivo {

// The call's own window: it floats above other windows, and its close
// button asks to end the call instead of closing it.
class CallPanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit CallPanelWindow(QWidget* parent = nullptr);

    // Replaces the content; the old one is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

} // namespace kivo
