// The channels tab's lists at 100 and 10,000 rows: the video grid with a
// page appended (one insertion), a like (one row change) and one screen
// painted while scrolling; the notice list with a page appended. The views
// are the real ones over the store's models on the offscreen platform,
// painted into an image. Covers and avatars have no address, so nothing is
// fetched: the cost measured is the views' own.

#include "services/store/lists/channel_notify_list_model.h"
#include "services/store/lists/channel_video_list_model.h"
#include "settings/user_defaults.h"
#include "views/channels/channel_grid_view.h"
#include "views/channels/delegates/channel_notify_row_delegate.h"
#include "views/official_account/mp_row_list_view.h"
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

// Every field comes from the id, so a page rebuilt with the same ids is identical. Ids divisible
// by 4 get a title repeated four times. For example, id 8 gives uid 10001, nick 作者1, likeCount 8
// and the long title.
ChannelVideo videoOf(qint64 id) {
    ChannelVideo v;
    v.id = id;
    v.uid = 10000 + id % 7;
    v.title = id % 4 ? QStringLiteral("第 %1 条短视频：山里的清晨").arg(id)
                     : QStringLiteral("一个很长很长的标题，").repeated(4);
    v.nick = QStringLiteral("作者%1").arg(id % 7);
    v.likeCount = id % 97;
    return v;
}

// Gives ids first through first+count-1, so appended pages never reuse an id already in the model.
QList<ChannelVideo> videos(qint64 first, int count) {
    QList<ChannelVideo> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(videoOf(first + i));
    return rows;
}

// The type cycles through 1, 2 and 3. Only type 3 gets a preview, repeated 1 to 4 times: i=2 gives
// type 3 with three repeats.
QList<ChannelNotifyItem> notices(qint64 first, int count) {
    QList<ChannelNotifyItem> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChannelNotifyItem n;
        n.id = first + i;
        n.type = 1 + i % 3;
        n.nick = QStringLiteral("访客%1").arg(i);
        if (n.type == 3) n.preview = QStringLiteral("评论：拍得真好，").repeated(1 + i % 4);
        n.createTime = QStringLiteral("2024-06-01 09:30");
        rows.append(n);
    }
    return rows;
}

using kivo::bench::settle;

// Renders the viewport straight into an image of its size. The paint happens in the timed code and
// does not wait for an expose on the offscreen platform.
void paint(QAbstractItemView* view) {
    QImage canvas(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    view->viewport()->render(&painter);
}

// The caller keeps the model. Declaring it before the grid makes the grid go first on return. The
// fixed 900 by 700 size keeps one screen the same at both row counts.
std::unique_ptr<ChannelGridView> gridOver(ChannelVideoListModel* model) {
    auto grid = std::make_unique<ChannelGridView>();
    grid->setModel(model);
    grid->resize(900, 700);
    grid->show();
    settle();
    return grid;
}

void BM_ChannelPageAppend(benchmark::State& state) {
    const int count = int(state.range(0));
    ChannelVideoListModel model;
    model.replaceAll(videos(1, count));
    auto grid = gridOver(&model);
    qint64 next = count + 1;
    int appended = 0;
    for (auto _ : state) {
        model.appendNew(videos(next, 20));
        next += 20;
        settle();
        paint(grid.get());
        // Keep the list near its size: start again now and then.
        if (++appended == 50) {
            state.PauseTiming();
            model.replaceAll(videos(1, count));
            next = count + 1;
            settle();
            appended = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ChannelPageAppend)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_ChannelLike(benchmark::State& state) {
    ChannelVideoListModel model;
    model.replaceAll(videos(1, int(state.range(0))));
    auto grid = gridOver(&model);
    for (auto _ : state) {
        // Flipping liked and moving the count by one each time makes the row alternate between two
        // states, so it never drifts over many iterations.
        ChannelVideo v = model.at(1);
        v.liked = !v.liked;
        v.likeCount += v.liked ? 1 : -1;
        model.update(v);
        settle();
        paint(grid.get());
    }
}
BENCHMARK(BM_ChannelLike)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_ChannelGridPaintScreen(benchmark::State& state) {
    ChannelVideoListModel model;
    model.replaceAll(videos(1, int(state.range(0))));
    auto grid = gridOver(&model);
    QScrollBar* bar = grid->verticalScrollBar();
    int step = 120;
    for (auto _ : state) {
        // The step reverses at either end, so the view bounces through the list. If everything
        // fits on screen, the maximum is 0 and the value stays at 0, so the loop only repaints.
        if (bar->value() + step < 0 || bar->value() + step > bar->maximum()) step = -step;
        bar->setValue(bar->value() + step);
        paint(grid.get());
    }
}
BENCHMARK(BM_ChannelGridPaintScreen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_NoticePageAppend(benchmark::State& state) {
    const int count = int(state.range(0));
    ChannelNotifyListModel model;
    model.replaceAll(notices(1, count));
    MpRowListView list;
    // The delegate is parented to the list, which deletes it when the list is destroyed at the end
    // of the function.
    list.setRowDelegate(new ChannelNotifyRowDelegate(&list));
    list.setModel(&model);
    list.resize(420, 480);
    list.show();
    settle();
    qint64 next = count + 1;
    int appended = 0;
    for (auto _ : state) {
        model.append(notices(next, 20));
        next += 20;
        settle();
        paint(&list);
        // As with the grid, the list is rebuilt untimed every 50 pages so it stays near its
        // starting size.
        if (++appended == 50) {
            state.PauseTiming();
            model.replaceAll(notices(1, count));
            next = count + 1;
            settle();
            appended = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_NoticePageAppend)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
