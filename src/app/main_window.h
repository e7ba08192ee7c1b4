#pragma once

#include <QMainWindow>

namespace kivo {

// The program's one main window: 1100×720, at least 980×640, titled
// "Kivo". Where a compositor runs, the window is made see-through so that
// the glass look can let the desktop show through; its content paints every
// opaque part itself. Without a compositor the window stays opaque. Its
// frame is remembered between runs.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 720;
    static constexpr int kMinWidth = 980;
    static constexpr int kMinHeight = 640;
    static inline const QString kFrameKey = QStringLiteral("Kivo.MainWindow");

    explicit MainWindow(QWidget* parent = nullptr);

    // True when a compositor runs on the window's display.
    static bool compositorAvailable();
    bool isSeeThrough() const { return m_seeThrough; }

    // The frame in the form "{{x, y}, {width, height}}".
    QString frameText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restoreFrame();
    void saveFrame();

    bool m_seeThrough = false;
};

} // namespace kivo
