#pragma once

#include "platform/web_engine_graphics.h"
#include "services/mini_programs/mini_scheme.h"
#include "views/web/engine_web_views.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace kivo::test {

// What must be settled before the application object of a test that runs
// web pages: the mini-program scheme, the shared drawing contexts, and, for
// a test run as root, the web engine's sandbox off (it cannot run as root;
// the program itself never turns it off).
inline void prepareWebEngine() {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    MiniScheme::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// What the program settles before its application object, for a test whose
// pages show in real windows: the shared drawing context in place, the
// engine's schemes known before its first object, and, run as root, the
// engine's sandbox off.
inline void prepareWebEngineWindows() {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebEngineGraphics::deferSharedContext();
    EngineWebViews::registerSchemes();
}

// The web engine's helper processes started by this process: its children
// whose command names the engine.
inline int webEngineHelpers() {
    int count = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs);
    for (const QString& task : tasks) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty()) continue;
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)));
            if (command.open(QIODevice::ReadOnly) && command.readAll().contains("QtWebEngine"))
                ++count;
        }
    }
    return count;
}

} // namespace kivo::test

// A test main for a test object whose pages run in the web engine, with
// `prepare` run before the application object.
#define KIVO_WEB_ENGINE_TEST_MAIN_PREPARED(TestObject, prepare)                                    \
    int main(int argc, char** argv) {                                                              \
        prepare();                                                                                 \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// A test main for a test object whose pages run in the web engine.
#define KIVO_WEB_ENGINE_TEST_MAIN(TestObject)                                                      \
    KIVO_WEB_ENGINE_TEST_MAIN_PREPARED(TestObject, kivo::test::prepareWebEngine)

// A test main for a test object whose pages show in real windows (under
// Xvfb), set up as the program sets itself up.
#define KIVO_WEB_ENGINE_WINDOW_TEST_MAIN(TestObject)                                               \
    KIVO_WEB_ENGINE_TEST_MAIN_PREPARED(TestObject, kivo::test::prepareWebEngineWindows)
