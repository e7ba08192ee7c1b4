#include "platform/web_engine_graphics.h"

#include "util/log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace kivo::WebEngineGraphics {

namespace {

QOpenGLContext*& deferred() {
    static QOpenGLContext* context = nullptr;
    return context;
}

bool& prepared() {
    static bool done = false;
    return done;
}

} // namespace

void deferSharedContext() {
    if (deferred() || qt_gl_global_share_context()) return;
    // Lives for the whole run, as the one the engine would make does.
    deferred() = new QOpenGLContext;
    qt_gl_set_global_share_context(deferred());
}

void prepare() {
    if (prepared()) return;
    prepared() = true;
    QOpenGLContext* context = deferred();
    if (!context || context != qt_gl_global_share_context()) return;
    context->setScreen(QGuiApplication::primaryScreen());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        logLine(QStringLiteral("[webengine] no OpenGL: pages are drawn in software"));
        return;
    }
    // The views that show the engine's pages share their contexts with
    // this one; the engine checks the context itself.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool isPrepared() {
    const QOpenGLContext* context = qt_gl_global_share_context();
    return context && context->isValid();
}

} // namespace kivo::WebEngineGraphics
