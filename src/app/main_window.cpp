#include "app/main_window.h"

#include <QLabel>

namespace kivo {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Kivo"));
    resize(kWidth, kHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    // Until the login screen exists the window shows a placeholder.
    auto* placeholder = new QLabel(QStringLiteral("Kivo"), this);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

} // namespace kivo
