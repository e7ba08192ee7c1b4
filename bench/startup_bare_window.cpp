// The yardstick of the start-up measurement (startup_memory.sh): a bare Qt
// widgets window of the main window's size, nothing else. It prints
// "shown" once the window is on screen and runs until it is ended.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1100, 720);
    window.show();
    // The first turn of the loop after the window was exposed.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
        poll.stop();
        std::printf("shown\n");
        std::fflush(stdout);
    });
    poll.start(5);
    return app.exec();
}
