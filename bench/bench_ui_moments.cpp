// The moments feed at 100 and 10,000 moments with photos: a page of 20
// appended at the end, a like as one row change, and painting one screen
// while scrolling; and the layout of one moment with 10,000 comments. The
// view is the real one over the store's model, on the offscreen platform,
// painted into an image.

#include "services/avatars/remote_picture_loader.h"
#include "services/store/app_state.h"
#include "services/store/feed_store.h"
#include "services/store/lists/moment_list_model.h"
#include "settings/user_defaults.h"
#include "views/moments/delegates/moment_row_layout.h"
#include "views/moments/moment_list_view.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace kivo;

// Never reset, so ids stay unique across fixtures and iterations.
qint64 g_nextId = 1'000'000;

// Each moment has 1 + i % 4 photos, so i = 5 gives two, and likeCount is i % 7.
MomentItem moment(qint64 id, int i) {
    MomentItem item;
    item.id = id;
    item.uid = 42;
    item.nick = QStringLiteral("李雷");
    item.content = QStringLiteral("第 %1 条动态，今天的天气不错[微笑]，我们去爬山吧").arg(id);
    // Unreachable addresses: the cells paint their placeholders.
    for (int p = 0; p < 1 + i % 4; ++p)
        item.imagePaths << QStringLiteral("http://127.0.0.1:9/m/%1-%2.jpg").arg(id).arg(p);
    item.likeCount = i % 7;
    item.createTime = QStringLiteral("2024-06-01 08:00");
    return item;
}

// Members are destroyed in reverse order, so the view goes before the loader and store it holds
// references to.
struct Fixture {
    std::unique_ptr<AppState> store;
    std::unique_ptr<RemotePictureLoader> pictures;
    std::unique_ptr<MomentListView> view;
    QImage canvas;

    // Moments go into the store before the view is created, so the view opens on count rows.
    explicit Fixture(int count) {
        AppStateOptions options;
        options.startBootstrap = false;
        options.installAuthExpiredHandler = false;
        store = std::make_unique<AppState>(options);
        QList<MomentItem> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.append(moment(++g_nextId, i));
        store->feeds()->moments()->replaceAll(std::move(rows));
        pictures = std::make_unique<RemotePictureLoader>();
        view = std::make_unique<MomentListView>(*store, *pictures);
        view->resize(700, 900);
        view->show();
        settle();
        canvas = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void paint() {
        QPainter painter(&canvas);
        view->viewport()->render(&painter);
    }
};

// The ids of the appended page are collected so the page can be removed while paused. This keeps
// the feed at count moments before each timed append.
void BM_MomentsAppendPage(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    MomentListModel* model = f.store->feeds()->moments();
    for (auto _ : state) {
        QList<MomentItem> page;
        QList<qint64> ids;
        for (int i = 0; i < 20; ++i) {
            page.append(moment(++g_nextId, i));
            ids.append(g_nextId);
        }
        model->appendNew(page);
        f.settle();
        state.PauseTiming();
        for (qint64 id : ids)
            model->remove(id);
        f.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MomentsAppendPage)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_MomentsLikeOneRow(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    MomentListModel* model = f.store->feeds()->moments();
    // A copy of the middle row. Each iteration flips liked and moves likeCount up or down by 1, so
    // the copy returns to its starting state every second iteration.
    MomentItem item = model->at(model->count() / 2);
    for (auto _ : state) {
        item.liked = !item.liked;
        item.likeCount += item.liked ? 1 : -1;
        model->update(item);
        f.settle();
    }
}
BENCHMARK(BM_MomentsLikeOneRow)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_MomentsPaintWhileScrolling(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    QScrollBar* bar = f.view->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        // Steps through 50 evenly spaced positions and then wraps to the top. For example, maximum
        // 10,000 gives 0, 200, ..., 9800. With a maximum below 50, the integer division gives 0
        // and the view stays at the top.
        bar->setValue((bar->maximum() / 50) * (step++ % 50));
        f.paint();
    }
}
BENCHMARK(BM_MomentsPaintWhileScrolling)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The 10,000 comments are built before the timed loop, so only MomentRowLayout::make at width 600
// is measured. DoNotOptimize keeps its result from being discarded.
void BM_MomentLayoutTenThousandComments(benchmark::State& state) {
    MomentItem item = moment(1, 0);
    for (int i = 0; i < 10'000; ++i) {
        MomentComment comment;
        comment.id = i + 1;
        comment.nick = QStringLiteral("韩梅梅");
        comment.text = QStringLiteral("拍得真好[可爱]");
        item.comments.append(comment);
    }
    MomentRowContext context;
    context.showComments = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(MomentRowLayout::make(item, 600, context));
}
BENCHMARK(BM_MomentLayoutTenThousandComments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
