#pragma once

#include "platform/screen_capture_backend.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace kivo {

// Our own interactive screenshot where the desktop offers no capture
// service: a full-screen window over a still of the screen in which the user
// drags out a region. Releasing the mouse takes it; Escape or the right
// button cancels.
class ScreenshotSelectionOverlay : public QWidget {
    Q_OBJECT
public:
    // shot: the still to pick from, in device pixels.
    explicit ScreenshotSelectionOverlay(const QImage& shot, QWidget* parent = nullptr);

    // The region chosen so far, in the still's pixels.
    QRect selectionInImage() const;

signals:
    // The chosen region's pixels, or a null image when cancelled.
    void finished(const QImage& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A window closed any other way counts as cancelled, so a waiting
    // capture always gets its answer.
    void closeEvent(QCloseEvent* event) override;

private:
    void finish(const QImage& region);

    QImage m_shot;
    QPoint m_anchor;
    QRect m_selection;
    bool m_dragging = false;
    bool m_done = false;
};

// The region picker the shell registers with ScreenshotHelper: grabs the
// primary screen and shows the overlay over it.
class ScreenshotOverlayPicker : public ScreenRegionPicker {
public:
    QCoro::Task<std::optional<QImage>> pickRegion() override;

    // The overlay while one is open (tests drive it).
    ScreenshotSelectionOverlay* overlay() const { return m_overlay; }

private:
    QPointer<ScreenshotSelectionOverlay> m_overlay;
};

} // namespace kivo
