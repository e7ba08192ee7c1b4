#pragma once

#include <QLinearGradient>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace kivo {

// The painted phone in which a mini program runs, scaled to fit the area it
// fills and centred in it: the body with its side buttons, the screen with
// its content (given by the caller, framed at 402 × 874 points before
// scaling and clipped to the screen's corners), the island and the home
// indicator drawn over the content.
class IPhone16ProFrame : public QWidget {
    Q_OBJECT
public:
    explicit IPhone16ProFrame(QWidget* parent = nullptr);

    // The content goes into the screen; the frame takes it as a child.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    qreal scale() const { return m_scale; }
    // The screen's rectangle in this widget, at the current scale.
    QRect screenRect() const;
    // The phone's scale in an area of that size: the smallest of 1,
    // (h − 48) / 900 and (w − 48) / 428.
    static qreal scaleFor(QSize area);

Q_SIGNALS:
    void scaleChanged(qreal scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ScreenOverlay;

    QRectF phoneRect() const;
    QRectF bodyRect() const;
    QLinearGradient bodyFill() const;
    void place();
    void paintShadow(QPainter& painter, const QRectF& body);

    QPointer<QWidget> m_content;
    ScreenOverlay* m_overlay = nullptr;
    qreal m_scale = 1;
    QPixmap m_shadow;
    QSize m_shadowFor;
};

} // namespace kivo
