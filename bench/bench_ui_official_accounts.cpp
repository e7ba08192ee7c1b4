// The official accounts' lists at 100 and 10,000 rows: the hub's account
// grid, the bubbles of a conversation and an article's comments, each shown
// and painted once, one screen painted while scrolling, and a bubble
// appended at the end (the view follows it). The views are the real ones
// over the store's models on the offscreen platform, painted into an image.

#include "services/store/lists/mp_account_list_model.h"
#include "services/store/lists/mp_comment_list_model.h"
#include "services/store/lists/mp_feed_item_list_model.h"
#include "settings/user_defaults.h"
#include "views/common/card_grid_view.h"
#include "views/official_account/delegates/mp_account_card_delegate.h"
#include "views/official_account/delegates/mp_bubble_delegate.h"
#include "views/official_account/delegates/mp_comment_row_delegate.h"
#include "views/official_account/mp_row_list_view.h"
#include "views/official_account/official_account_style.h"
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
namespace C = OfficialAccountStyle::Card;
namespace S = OfficialAccountStyle::Session;

// Builds accounts with ids 1 to count. Rows where i is a multiple of 3 get no intro, odd rows get
// type 2 and even rows type 1, and every fourth row is verified, so the grid paints a mix of
// cards. For example, i = 3 gives id 4, no intro, type 2, not verified and fanCount 21.
QList<MpAccount> accounts(int count) {
    QList<MpAccount> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        MpAccount a;
        a.id = i + 1;
        a.name = QStringLiteral("公众号 %1").arg(i);
        if (i % 3) a.intro = QStringLiteral("每天一篇好文章，关注我们看更多精彩内容 %1").arg(i);
        a.accountType = i % 2 ? 2 : 1;
        a.verified = i % 4 == 0;
        a.fanCount = i * 7;
        rows.append(a);
    }
    return rows;
}

// Everything about a bubble comes from its id, so bubbles appended later follow the same pattern
// as the first ones. Ids divisible by 3 are the user's own text and the rest are the account's,
// and ids divisible by 5 get the long repeated reply. For example, id 15 is the user's own and
// long, and id 7 is the account's and short.
MpSessionFeedItem bubble(qint64 id) {
    MpSessionFeedItem item;
    item.id = id;
    item.isMine = id % 3 == 0;
    item.msgType = item.isMine ? QStringLiteral("user_text") : QStringLiteral("mp_text");
    item.text = id % 5 ? QStringLiteral("第 %1 条，今天的路线很长，记得带水。").arg(id)
                       : QStringLiteral("一段较长的回复，").repeated(8);
    return item;
}

// Ids start at 1, so BM_BubbleAppend can go on from count + 1 without reusing an id.
QList<MpSessionFeedItem> bubbles(int count) {
    QList<MpSessionFeedItem> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(bubble(i + 1));
    return rows;
}

// The text repeats 1 to 6 times by i % 6, so the comment rows cycle through six heights.
QList<MpArticleComment> comments(int count) {
    QList<MpArticleComment> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        MpArticleComment c;
        c.id = i + 1;
        c.nick = QStringLiteral("读者%1").arg(i);
        c.text = QStringLiteral("写得很好，").repeated(1 + i % 6);
        c.createTime = QStringLiteral("2024-05-06 10:12");
        rows.append(c);
    }
    return rows;
}

using kivo::bench::settle;

// Renders only the viewport into a new image of the viewport's size and then drops the image, so
// what is timed is the painting alone.
void paint(QAbstractItemView* view) {
    QImage canvas(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    view->viewport()->render(&painter);
}

// The card height comes from the delegate and the grid's own font and is set before the model. The
// fixed 900 by 700 size keeps the layout the same from run to run.
std::unique_ptr<CardGridView> gridOver(MpAccountListModel* model) {
    auto grid = std::make_unique<CardGridView>(C::kMinColumn, C::kColumnSpacing, C::kRowSpacing,
                                               C::kGridPad);
    grid->setItemDelegate(new MpAccountCardDelegate(grid.get()));
    grid->setCardHeight(MpAccountCardDelegate::cardHeight(grid->font()));
    grid->setModel(model);
    grid->resize(900, 700);
    return grid;
}

// The delegate arrives on the heap and is parented to the list, so it is deleted when the list's
// unique_ptr is reset. followsEnd is true for bubbles and false for comments.
std::unique_ptr<MpRowListView> listOver(QAbstractItemModel* model, MpRowDelegate* delegate,
                                        bool followsEnd) {
    auto list = std::make_unique<MpRowListView>();
    delegate->setParent(list.get());
    list->setRowDelegate(delegate);
    list->setPadding(S::kFeedPad, S::kFeedPad, S::kFeedPad);
    list->setRowSpacing(S::kFeedSpacing);
    list->setFollowsEnd(followsEnd);
    list->setModel(model);
    list->resize(560, 620);
    return list;
}

// Each iteration builds, shows, settles and paints a new grid over the same model. Destroying the
// grid happens while timing is paused, so only building, the first layout and the first paint are
// measured.
void BM_AccountGridShow(benchmark::State& state) {
    MpAccountListModel model;
    model.replaceAll(accounts(int(state.range(0))));
    for (auto _ : state) {
        auto grid = gridOver(&model);
        grid->show();
        settle();
        paint(grid.get());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AccountGridShow)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_AccountGridPaintScreen(benchmark::State& state) {
    MpAccountListModel model;
    model.replaceAll(accounts(int(state.range(0))));
    auto grid = gridOver(&model);
    grid->show();
    settle();
    QScrollBar* bar = grid->verticalScrollBar();
    int step = 120;
    for (auto _ : state) {
        // The bar moves 120 pixels at a time and turns around when the next step would leave 0 to
        // maximum, so each iteration paints a different screen. When all rows fit (maximum 0), the
        // step flips every time and the slider's clamping keeps the value at 0.
        if (bar->value() + step < 0 || bar->value() + step > bar->maximum()) step = -step;
        bar->setValue(bar->value() + step);
        paint(grid.get());
    }
}
BENCHMARK(BM_AccountGridPaintScreen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_BubblesShow(benchmark::State& state) {
    MpFeedItemListModel model;
    model.replaceAll(bubbles(int(state.range(0))));
    for (auto _ : state) {
        auto list = listOver(&model, new MpBubbleDelegate, true);
        list->show();
        settle();
        paint(list.get());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BubblesShow)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_BubblesPaintScreen(benchmark::State& state) {
    MpFeedItemListModel model;
    model.replaceAll(bubbles(int(state.range(0))));
    auto list = listOver(&model, new MpBubbleDelegate, true);
    list->show();
    settle();
    QScrollBar* bar = list->verticalScrollBar();
    // Starts with an upward step. At whichever end the bar starts, the turn-around test sends the
    // walk back into range.
    int step = -120;
    for (auto _ : state) {
        if (bar->value() + step < 0 || bar->value() + step > bar->maximum()) step = -step;
        bar->setValue(bar->value() + step);
        paint(list.get());
    }
}
BENCHMARK(BM_BubblesPaintScreen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Each iteration appends one bubble with the next unused id, lets the view react, and paints.
// After 200 appends the model is reset to count rows with timing paused, so the 100-row case stays
// between 100 and 300 rows instead of growing with the iteration count.
void BM_BubbleAppend(benchmark::State& state) {
    const int count = int(state.range(0));
    MpFeedItemListModel model;
    model.replaceAll(bubbles(count));
    auto list = listOver(&model, new MpBubbleDelegate, true);
    list->show();
    settle();
    qint64 next = count + 1;
    int appended = 0;
    for (auto _ : state) {
        model.append({bubble(next++)});
        settle();
        paint(list.get());
        // Keep the list near its size: start again now and then.
        if (++appended == 200) {
            state.PauseTiming();
            model.replaceAll(bubbles(count));
            settle();
            appended = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BubbleAppend)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The same measurement as BM_AccountGridShow, for the comment list, which does not follow its end.
void BM_CommentsShow(benchmark::State& state) {
    MpCommentListModel model;
    model.replaceAll(comments(int(state.range(0))));
    for (auto _ : state) {
        auto list = listOver(&model, new MpCommentRowDelegate, false);
        list->show();
        settle();
        paint(list.get());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommentsShow)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_CommentsPaintScreen(benchmark::State& state) {
    MpCommentListModel model;
    model.replaceAll(comments(int(state.range(0))));
    auto list = listOver(&model, new MpCommentRowDelegate, false);
    list->show();
    settle();
    QScrollBar* bar = list->verticalScrollBar();
    int step = 120;
    for (auto _ : state) {
        if (bar->value() + step < 0 || bar->value() + step > bar->maximum()) step = -step;
        bar->setValue(bar->value() + step);
        paint(list.get());
    }
}
BENCHMARK(BM_CommentsPaintScreen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

// Every registered benchmark runs through the shared widget runner, which receives the whole
// command line.
int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
