#pragma once

#include <QWidget>

namespace kivo {

// The dressing of a login input: a filled rounded box with a thin outline
// that takes the accent colour while the input inside has focus.
class LoginFieldBox : public QWidget {
    Q_OBJECT
public:
    LoginFieldBox(QWidget* input, QWidget* parent = nullptr);

    QWidget* input() const { return m_input; }
    bool highlighted() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_input;
};

} // namespace kivo
