#include "app/main_window.h"
#include "app/theme.h"
#include "config/app_config.h"
#include "services/store/app_state.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setApplicationVersion(kivo::AppConfig::appVersion());
    QApplication::setDesktopFileName(QStringLiteral("chat.kivo.desktop"));
    kivo::Theme::apply(app);

    // The one store of the run: it restores the saved session and connects
    // before the first window needs it.
    kivo::AppState store;
    kivo::MainWindow window;
    window.show();
    return app.exec();
}
