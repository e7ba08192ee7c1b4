#pragma once

// The start of every benchmark program that drives real widgets.

#include "settings/user_defaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace kivo::bench {

// Runs the program's benchmarks in an application on the offscreen platform
// (unless another one is asked for), over a throw-away preferences file, so
// that no run reads or writes the user's own.
inline int runWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    UserDefaults::useFile(home.filePath(QStringLiteral("defaults.json")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Lets queued work (layouts, posted updates) run.
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace kivo::bench
