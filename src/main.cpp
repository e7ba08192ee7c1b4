#include "app/main_window.h"
#include "app/theme.h"
#include "config/app_config.h"
#include "platform/linux/media_backend.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before anything can touch the media framework.
    kivo::MediaBackend::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setApplicationVersion(kivo::AppConfig::appVersion());
    QApplication::setDesktopFileName(QStringLiteral("chat.kivo.desktop"));
    kivo::Theme::apply(app);

    kivo::MainWindow window;
    window.show();
    return app.exec();
}
