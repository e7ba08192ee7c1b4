#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kivo {

// The press-and-hold voice bar: a rounded rectangle with a centred caption.
// It reports the press, every move and the release in its own coordinates,
// and reports a press that ends without a release (the bar hidden, the
// window deactivated) as interrupted. The composer decides what they mean.
class HoldToTalkBar : public QWidget {
    Q_OBJECT
public:
    enum class Look { idle, recording, cancelArmed };

    explicit HoldToTalkBar(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setLook(Look look);
    Look look() const { return m_look; }
    bool isPressed() const { return m_pressed; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void pressed(QPoint at);
    void moved(QPoint at);
    void released();
    void interrupted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void interrupt();
    void endPress();

    QString m_caption;
    Look m_look = Look::idle;
    bool m_pressed = false;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace kivo
