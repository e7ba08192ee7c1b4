// The message list at 100 and 10,000 messages: one message appended at the
// end, an older page of 20 put in front, and painting one screen while
// scrolling; and opening a chat with a page of mixed messages up to its
// first paint. The view is the real one over the store's model, on the
// offscreen platform, painted into an image.

#include "platform/fake_file_revealer.h"
#include "platform/linux/qt_audio_clip_player.h"
#include "services/media/voice_player.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "settings/user_defaults.h"
#include "views/chat/message_list_view.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheet_presenter.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace kivo;

// Never reset, so every row made across fixtures and iterations gets a mid that was not used
// before.
qint64 g_nextMid = 1'000'000;

MessageRow textRow(qint64 mid, qint64 uid) {
    QJsonObject object{
        {"mid", mid},
        {"uid", uid},
        {"nick", uid == 42 ? "李雷" : "演示用户"},
        {"ct", 1},
        {"c", QStringLiteral("第 %1 条消息，今天的天气不错[微笑]，我们去爬山吧").arg(mid)},
        {"t", "2024-06-01 08:00:00"}};
    return MessageRow::make(*ChatMessage::from(object), std::nullopt);
}

// Cycles through five shapes by i % 5, and uid alternates between 42 (odd i) and 7. A page of 20
// therefore holds each shape four times.
MessageRow mixedRow(qint64 mid, int i) {
    QJsonObject object{
        {"mid", mid}, {"uid", i % 2 ? 42 : 7}, {"nick", "李雷"}, {"t", "2024-06-01 08:00:00"}};
    switch (i % 5) {
    case 0:
        object.insert("ct", 6);
        object.insert("c", R"({"url":"/a.jpg","width":800,"height":600})");
        break;
    case 1:
        object.insert("ct", 3);
        object.insert("c", R"({"url":"/f.pdf","filename":"计划.pdf","size":48213})");
        break;
    case 2:
        object.insert("ct", 1);
        object.insert("c", QStringLiteral("一段较长的文字消息，").repeated(6));
        break;
    case 3:
        object.insert("ct", 1);
        object.insert("c", "好的");
        object.insert("operbizdata", R"({"burn":1})");
        break;
    default:
        object.insert("ct", 4);
        object.insert("c", R"({"url":"/v.m4a","seconds":4})");
        break;
    }
    return MessageRow::make(*ChatMessage::from(object), std::nullopt);
}

// Members are destroyed in reverse order of declaration, so the view goes first, before the
// revealer, player, presenter, pane and store it was built over.
struct Fixture {
    std::unique_ptr<AppState> store;
    std::unique_ptr<MessagePaneState> pane;
    PaneSheets sheets; // none: the benchmark opens no sheet
    std::unique_ptr<PaneSheetPresenter> presenter;
    std::unique_ptr<VoicePlayer> player;
    FakeFileRevealer revealer;
    std::unique_ptr<MessageListView> view;
    QImage canvas;

    // The conversation is filled before the view is created, so the view opens on count rows.
    // Fixture(0) opens on an empty list.
    explicit Fixture(int count) {
        AppStateOptions options;
        options.startBootstrap = false;
        options.installAuthExpiredHandler = false;
        store = std::make_unique<AppState>(options);
        QList<MessageRow> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.append(textRow(++g_nextMid, i % 3 ? 42 : 7));
        store->conversation()->messages()->replaceAll(std::move(rows));
        pane = std::make_unique<MessagePaneState>();
        presenter = std::make_unique<PaneSheetPresenter>(*store, *pane, sheets, nullptr);
        player =
            std::make_unique<VoicePlayer>([] { return std::make_unique<QtAudioClipPlayer>(); });
        view = std::make_unique<MessageListView>(*store, *pane, *presenter, *player, revealer);
        view->resize(600, 800);
        view->show();
        settle();
        // Sized after settling, so the canvas matches the viewport's size once it is shown.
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

// Only the append and its settle are timed. Removing the last row while paused keeps the model at
// count rows for every iteration.
void BM_AppendOne(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    MessageListModel* model = f.store->conversation()->messages();
    for (auto _ : state) {
        model->append(textRow(++g_nextMid, 42));
        f.settle();
        state.PauseTiming();
        model->removeAt(model->count() - 1);
        f.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendOne)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Twenty rows are inserted at index 0 under timing. Removing index 0 twenty times while paused
// restores the original list.
void BM_PrependOlderPage(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    MessageListModel* model = f.store->conversation()->messages();
    for (auto _ : state) {
        QList<MessageRow> page;
        for (int i = 0; i < 20; ++i)
            page.append(textRow(++g_nextMid, i % 2 ? 42 : 7));
        model->insertRows(0, std::move(page));
        f.settle();
        state.PauseTiming();
        for (int i = 0; i < 20; ++i)
            model->removeAt(0);
        f.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrependOlderPage)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_PaintScreenWhileScrolling(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    QScrollBar* bar = f.view->verticalScrollBar();
    int step = -120;
    for (auto _ : state) {
        // Reverses direction whenever the next step would leave the range 0..maximum, so the view
        // bounces between top and bottom. If maximum is 0, setValue clamps both directions and the
        // view never moves, so only painting is measured.
        if (bar->value() + step < 0 || bar->value() + step > bar->maximum()) step = -step;
        bar->setValue(bar->value() + step);
        f.paint();
    }
}
BENCHMARK(BM_PaintScreenWhileScrolling)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Starts from an empty list. Each iteration times replacing it with 20 mixed rows, settling and
// the first paint, then clears the list while paused.
void BM_OpenChatToFirstPaint(benchmark::State& state) {
    Fixture f(0);
    MessageListModel* model = f.store->conversation()->messages();
    for (auto _ : state) {
        QList<MessageRow> page;
        for (int i = 0; i < 20; ++i)
            page.append(mixedRow(++g_nextMid, i));
        model->replaceAll(std::move(page));
        f.settle();
        f.paint();
        state.PauseTiming();
        model->clear();
        f.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenChatToFirstPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
