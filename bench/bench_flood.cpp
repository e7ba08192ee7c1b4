// The flood benchmark: the program's real window against a local server that
// sends what a hostile or merely very busy server could (huge lists, huge
// texts, bursts, storms). Each case runs in a fresh window process (see
// flood/flood_app.cpp) with the server in a process of its own
// (flood/flood_server.cpp); the window process measures one phase: the
// longest time its event loop could not answer, its memory before, at the
// peak and after, and what it showed. Every case runs at full size ("/1")
// and at a tenth ("/10").

#include "flood/flood_cases.h"
#include "flood/flood_processes.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace kivo::flood;

// Runs the window process for a case; its results, or none.
std::optional<QHash<QByteArray, double>> runCase(const QString& name, int divisor,
                                                 const QString& profile) {
    const QString resultPath = profile + QStringLiteral("/result.txt");
    QFile::remove(resultPath);
    QProcess window;
    // The program's own log lines are not the benchmark's output.
    window.setStandardOutputFile(profile + QStringLiteral("/window.log"));
    window.setStandardErrorFile(profile + QStringLiteral("/window.log"), QIODevice::Append);
    window.start(selfPath(),
                 {QStringLiteral("--case"), name, QString::number(divisor), profile, resultPath});
    return runForResults(window, QStringLiteral("%1/%2").arg(name).arg(divisor), profile,
                         resultPath);
}

void floodCase(benchmark::State& state, const char* name) {
    const int divisor = int(state.range(0));
    const std::optional<Case> flood = caseNamed(QString::fromLatin1(name), divisor);
    for (auto _ : state) {
        QTemporaryDir profile;
        profile.setAutoRemove(!qEnvironmentVariableIsSet("KIVO_FLOOD_KEEP"));
        if (flood->reuseProfileOf &&
            !runCase(QString::fromLatin1(flood->reuseProfileOf), divisor, profile.path())) {
            state.SkipWithError("the run that leaves the profile failed");
            return;
        }
        const auto values = runCase(QString::fromLatin1(name), divisor, profile.path());
        if (!values) {
            state.SkipWithError("the window process failed");
            return;
        }
        if (values->value("timedOut") != 0) {
            state.SkipWithError("the window never settled");
            return;
        }
        state.SetIterationTime(values->value("workMs") / 1000.0);
        for (auto it = values->cbegin(); it != values->cend(); ++it)
            if (it.key() != "timedOut" && it.key() != "workMs")
                state.counters[it.key().toStdString()] = it.value();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--serve") == 0) return serverMain(argc, argv);
    if (argc >= 6 && std::strcmp(argv[1], "--case") == 0) return appMain(argc, argv);
    for (const char* const* name = caseNames(); *name; ++name)
        benchmark::RegisterBenchmark(*name, floodCase, *name)
            ->Arg(1)
            ->Arg(10)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
