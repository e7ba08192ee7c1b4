#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace kivo {

// An indeterminate spinner: a ring of fading dashes turning while shown.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    BusySpinner(int size, const QColor& colour, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    QColor m_colour;
    QTimer m_timer;
    int m_step = 0;
};

} // namespace kivo
