// The long-session benchmark: the program's real window in the demo world,
// its tabs switched and chats opened a thousand times over, as a user does
// through a working day. What it watches is what stays behind: the memory
// after 100 rounds, when the caches have filled, and after 1,000 should be
// the same. The window runs in a process of its own
// (long_session/session_window.cpp), the demo server in another
// (long_session/demo_server_process.cpp).

#include "long_session/long_session.h"

#include "flood/flood_processes.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace kivo;

// The rounds at which the window writes its figures down.
constexpr const char* kCheckpoints = "1,25,100,250,500,1000";

std::optional<QHash<QByteArray, double>> runWindow(int rounds, const QString& profile) {
    const QString resultPath = profile + QStringLiteral("/result.txt");
    QProcess window;
    // The program's own log lines are not the benchmark's output.
    window.setStandardOutputFile(profile + QStringLiteral("/window.log"));
    window.setStandardErrorFile(profile + QStringLiteral("/window.log"), QIODevice::Append);
    window.start(flood::selfPath(), {QStringLiteral("--window"), QString::number(rounds), profile,
                                     resultPath, QString::fromLatin1(kCheckpoints)});
    return flood::runForResults(window, QStringLiteral("%1 rounds").arg(rounds), profile,
                                resultPath);
}

void longSession(benchmark::State& state) {
    const int rounds = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir profile;
        profile.setAutoRemove(!qEnvironmentVariableIsSet("KIVO_LONG_SESSION_KEEP"));
        const auto values = runWindow(rounds, profile.path());
        if (!values) {
            state.SkipWithError("the window process failed");
            return;
        }
        state.SetIterationTime(values->value("workMs") / 1000.0);
        for (auto it = values->cbegin(); it != values->cend(); ++it)
            if (it.key() != "workMs") state.counters[it.key().toStdString()] = it.value();
        // What the rounds after the caches filled left behind, per round.
        const QByteArray last = QByteArray::number(rounds);
        if (rounds > 100 && values->contains("rss" + last + "MiB")) {
            const double span = rounds - 100;
            state.counters["rssKiBPerRound"] =
                (values->value("rss" + last + "MiB") - values->value("rss100MiB")) * 1024 / span;
            state.counters["heapKiBPerRound"] =
                (values->value("heap" + last + "MiB") - values->value("heap100MiB")) * 1024 / span;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0)
        return longsession::serverMain(argc, argv);
    if (argc >= 6 && std::strcmp(argv[1], "--window") == 0)
        return longsession::windowMain(argc, argv);
    benchmark::RegisterBenchmark("LongSession", longSession)
        ->Arg(1000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
