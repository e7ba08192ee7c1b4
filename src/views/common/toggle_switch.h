#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kivo {

// A small on/off switch: a rounded track tinted when on, with a white knob.
// It is a checkable button, so `clicked(bool)` is the user's flip and
// `setChecked` changes it silently for the user's actions.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    void setTint(const QColor& colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
};

} // namespace kivo
