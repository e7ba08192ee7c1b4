// The mini-program tab at 100 and 10,000 programs: a reload whose answer
// renames one program (the list applied in place, the grid laid out again),
// a reload that brings a program to the front, and painting one screen of
// the grid. The view is the real one, shown on the offscreen platform.

#include "services/store/mini_programs_store.h"
#include "settings/user_defaults.h"
#include "views/mini_programs/mini_program_grid_view.h"
#include "views/mini_programs/mini_programs_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>

#include <memory>

namespace {

using kivo::MiniProgramItem;
using kivo::MiniProgramsStore;
using kivo::MiniProgramsView;

QList<MiniProgramItem> makePrograms(int count) {
    QList<MiniProgramItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        MiniProgramItem m;
        m.appId = QStringLiteral("kivo.bench.app%1").arg(i);
        m.name = i % 3 == 0 ? QStringLiteral("一个名字相当长的小程序 %1").arg(i)
                            : QStringLiteral("小程序 %1").arg(i);
        m.versionCode = 1;
        items.append(m);
    }
    return items;
}

struct Fixture {
    std::unique_ptr<MiniProgramsStore> store;
    std::unique_ptr<MiniProgramsView> view;
    QList<MiniProgramItem> items;

    explicit Fixture(int count) {
        store = std::make_unique<MiniProgramsStore>(MiniProgramsStore::Options());
        items = makePrograms(count);
        store->items()->update(items);
        view = std::make_unique<MiniProgramsView>(*store, nullptr, nullptr);
        view->resize(760, 640);
        // Shown without its reload: no server here.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->QWidget::setVisible(true);
        QCoreApplication::processEvents();
    }
};

// One program renamed in a list of n: one row reports itself.
void reloadRenamed(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        f.items[50].name = QStringLiteral("改名 %1").arg(++round);
        f.store->items()->update(f.items);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// The last program moved to the front: one row moves, the grid lays out.
void reloadMovedToFront(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        f.items.move(f.items.size() - 1, 0);
        f.store->items()->update(f.items);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// One screen of the grid painted into an image.
void paintScreen(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    QWidget* viewport = f.view->scrollArea()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        viewport->render(&painter);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(reloadRenamed)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(reloadMovedToFront)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(paintScreen)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A private defaults file; the tab's reload on showing goes to a closed
    // local port and fails at once.
    QTemporaryDir home;
    kivo::UserDefaults::useFile(home.filePath(QStringLiteral("defaults.json")));
    kivo::UserDefaults::setValue(QStringLiteral("kivo.apiTarget"),
                                 QStringLiteral("http://127.0.0.1:9"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
