#include "app/app_controller.h"
#include "app/single_instance.h"
#include "config/app_config.h"
#include "platform/linux/media_backend.h"
#include "platform/web_engine_graphics.h"
#include "storage/secret_store.h"
#include "views/common/theme.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before anything can touch the media framework.
    kivo::MediaBackend::prepare();
    // The web engine shares an OpenGL context with the windows that show
    // its pages. It is put in place empty before the application object
    // exists and made only when the first page is (a call, a mini program,
    // an article): a start without it costs no OpenGL stack. The engine
    // itself is a module loaded with that first page (AppController), which
    // makes its private schemes known then.
    kivo::WebEngineGraphics::deferSharedContext();

    QApplication app(argc, argv);
    // A profile kept apart from the user's own (the demo of scripts/run.sh)
    // names the file its secrets live in: the desktop keyring is then never
    // asked, while the rest of the session (its bus with the screen reader's
    // accessibility bus, notifications, portals) stays the user's.
    if (const QString secrets = qEnvironmentVariable("KIVO_SECRETS_FILE"); !secrets.isEmpty())
        kivo::SecretStore::useFile(secrets);
    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setApplicationVersion(kivo::AppConfig::appVersion());
    QApplication::setDesktopFileName(QStringLiteral("chat.kivo.desktop"));
    QApplication::setQuitOnLastWindowClosed(true);

    // A second launch shows the running window and ends.
    kivo::SingleInstance instance;
    if (!instance.claim()) return 0;

    kivo::Theme::apply(app);
    kivo::AppController controller;
    QObject::connect(&instance, &kivo::SingleInstance::showRequested, &controller,
                     [&controller] { controller.showMainWindow(); });
    controller.didFinishLaunching();
    return app.exec();
}
