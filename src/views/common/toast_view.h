#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QVariantAnimation;

namespace kivo {

// A short confirmation over a window: white text on a dark capsule,
// centred above the bottom edge. It covers its parent but lets every click
// through, and clears itself when its timer runs out, wherever it is shown,
// so that no toast stays up because its owner forgot to clear it.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(QWidget* parent);

    // Shows the text and (re)starts the clear timer; an empty text clears.
    void showMessage(const QString& text);
    void clear();
    QString message() const { return m_message; }
    bool isShowing() const { return !m_message.isEmpty(); }

    int clearInterval() const { return m_clearTimer.interval(); }
    void setClearInterval(int milliseconds) { m_clearTimer.setInterval(milliseconds); }
    // The capsule's rectangle in this widget; empty while nothing shows.
    QRect capsuleRect() const;

Q_SIGNALS:
    // The timer ran out and the toast cleared itself.
    void expired();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animateTo(qreal end);
    QSize capsuleSize(const QString& text) const;

    QString m_message;
    QString m_painted; // the text still drawn while the toast leaves
    QTimer m_clearTimer;
    QVariantAnimation* m_animation = nullptr;
    qreal m_progress = 0; // 0 hidden below the edge, 1 in place
};

} // namespace kivo
