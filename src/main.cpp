#include "app/app_delegate.h"
#include "app/single_instance.h"
#include "app/theme.h"
#include "config/app_config.h"
#include "platform/linux/media_backend.h"
#include "services/web/article_web_profile.h"
#include "views/login/login_view.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before anything can touch the media framework.
    kivo::MediaBackend::prepare();
    // The call page's web engine shares its drawing contexts with the
    // window; this must be settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // Article documents too large to load inline come through a private
    // scheme, which the web engine must know before the application exists.
    kivo::ArticleWebProfile::registerScheme();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setApplicationVersion(kivo::AppConfig::appVersion());
    QApplication::setDesktopFileName(QStringLiteral("chat.kivo.desktop"));
    QApplication::setQuitOnLastWindowClosed(true);

    // A second launch shows the running window and ends.
    kivo::SingleInstance instance;
    if (!instance.claim()) return 0;

    kivo::Theme::apply(app);
    kivo::registerLoginView();
    kivo::AppDelegate delegate;
    QObject::connect(&instance, &kivo::SingleInstance::showRequested, &delegate,
                     [&delegate] { delegate.showMainWindow(); });
    delegate.didFinishLaunching();
    return app.exec();
}
