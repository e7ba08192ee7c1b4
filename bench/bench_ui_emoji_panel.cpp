// The emoji panel's sticker grid and the favourites list at 100 and 10,000
// rows: the first screen shown and painted (pictures asked for only by the
// tiles on it), and one favourite deleted from the list (one row removed).
// The views are the real ones over the store's models on the offscreen
// platform, painted into an image; pictures point at a closed local port.

#include "models/chat/collected_message.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/store/lists/collected_message_list_model.h"
#include "services/store/lists/sticker_entry_list_model.h"
#include "settings/user_defaults.h"
#include "views/chat/emoji/sticker_grid.h"
#include "views/chat/sheets/collect_row_delegate.h"
#include "views/common/card_grid_view.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace kivo;

QList<StickerEntry> stickers(int count) {
    QList<StickerEntry> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(StickerEntry{QUrl(QStringLiteral("http://127.0.0.1:9/emj/%1.png").arg(i)),
                                 QStringLiteral("/emj/%1.png").arg(i), 120, 120});
    return rows;
}

// Ids run from 1 upward. Every third favourite (i % 3 == 0) gets a title repeated six times and
// the rest a short numbered one, while odd indices get a thumbnail path. For example, i = 0 is a
// long title with no thumbnail, and i = 1 is a short title with one.
QList<CollectedMessage> favourites(int count) {
    QList<CollectedMessage> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        CollectedMessage item;
        item.id = i + 1;
        item.title = i % 3 ? QStringLiteral("收藏的第 %1 条消息").arg(i)
                           : QStringLiteral("一段较长的收藏，").repeated(6);
        if (i % 2) item.thumbUrl = QStringLiteral("/demo/fav/%1.jpg").arg(i);
        item.createTime = QStringLiteral("2024-05-06 10:12");
        rows.append(item);
    }
    return rows;
}

// Three passes rather than one, so that events posted while earlier events are handled are also
// processed before the caller goes on.
void settleEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The image is sized to the viewport and dropped on return, so only the rendering itself counts
// toward the measured time.
void paintViewport(QAbstractItemView* view) {
    QImage canvas(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    view->viewport()->render(&painter);
}

// The model is filled once. Each iteration then builds a fresh loader and grid, so picture
// requests start from none, and it times creation, showing, settling and one paint. Settling again
// while paused lets pending requests start before the count is read, and destroying the grid is
// kept out of the timing.
void BM_StickerGridFirstScreen(benchmark::State& state) {
    StickerEntryListModel model;
    model.setEntries(stickers(int(state.range(0))));
    int pictures = 0;
    for (auto _ : state) {
        // Each index gets its own address and path, so no two tiles in the grid share a picture
        // request. The last two fields are 120 and 120 for every entry.
        RemotePictureLoader loader;
        std::unique_ptr<CardGridView> grid(makeStickerGrid(&model, &loader, {}, nullptr));
        grid->resize(480, 240);
        grid->show();
        settleEvents();
        paintViewport(grid.get());
        state.PauseTiming();
        settleEvents();
        pictures = loader.requestsStarted();
        grid.reset();
        state.ResumeTiming();
    }
    // Holds only the last iteration's request count, which can be compared between the 100-row and
    // 10,000-row runs.
    state.counters["pictures"] = pictures;
}
BENCHMARK(BM_StickerGridFirstScreen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Uniform item sizes let the view take one row's size for every row instead of measuring each one.
// The delegate is parented to the list and is destroyed with it. The caller must keep the model
// and loader alive longer than the returned list.
std::unique_ptr<QListView> favouritesOver(CollectedMessageListModel* model,
                                          RemotePictureLoader* loader) {
    auto list = std::make_unique<QListView>();
    list->setUniformItemSizes(true);
    list->setItemDelegate(new CollectRowDelegate(loader, list.get()));
    list->setModel(model);
    list->resize(420, 420);
    return list;
}

// Only showing, settling and painting a new list are timed. The model is filled once outside the
// loop, and the list's destruction runs while paused.
void BM_FavouritesFirstScreen(benchmark::State& state) {
    CollectedMessageListModel model;
    model.replaceAll(favourites(int(state.range(0))));
    for (auto _ : state) {
        RemotePictureLoader loader;
        auto list = favouritesOver(&model, &loader);
        list->show();
        settleEvents();
        paintViewport(list.get());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FavouritesFirstScreen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// One list and loader serve the whole run. Each iteration refills the model with count favourites
// while paused, so every delete starts from the same rows. It then times removeAll(count / 2), the
// settle and one paint; for count 100 the argument is 50.
void BM_FavouriteDelete(benchmark::State& state) {
    const int count = int(state.range(0));
    CollectedMessageListModel model;
    RemotePictureLoader loader;
    auto list = favouritesOver(&model, &loader);
    list->show();
    qint64 rowsRemoved = 0;
    // Counts every row reported removed during the run. The range first..last is inclusive, so a
    // signal for rows 49..49 adds 1.
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&rowsRemoved](const QModelIndex&, int first, int last) {
                         rowsRemoved += last - first + 1;
                     });
    for (auto _ : state) {
        state.PauseTiming();
        model.replaceAll(favourites(count));
        settleEvents();
        state.ResumeTiming();
        model.removeAll(count / 2);
        settleEvents();
        paintViewport(list.get());
    }
    // kAvgIterations divides the total by the number of iterations, which turns the sum into rows
    // removed per delete.
    state.counters["rowsRemovedPerDelete"] =
        benchmark::Counter(double(rowsRemoved), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FavouriteDelete)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
