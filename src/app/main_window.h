#pragma once

#include <QMainWindow>

namespace kivo {

// The program's one main window: 1100×720, at least 980×640.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 720;
    static constexpr int kMinWidth = 980;
    static constexpr int kMinHeight = 640;

    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace kivo
