// Laying out one message text for its bubble, at growing lengths: a bubble
// shows a bounded number of lines, so from some length on the cost should
// stop growing. Texts of words and texts without a single space (where
// wrapping has to look far ahead for a place to break).

#include "views/chat/bubbles/bubble_style.h"
#include "views/chat/bubbles/bubble_text_block.h"
#include "widget_bench_main.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QString text(qsizetype length, bool spaces) {
    const QString unit = spaces ? QStringLiteral("flood 消息 river ")
                                : QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    QString out;
    out.reserve(length + unit.size());
    while (out.size() < length)
        out += unit;
    out.truncate(length);
    return out;
}

void BM_BubbleText(benchmark::State& state, bool spaces) {
    const QString body = text(state.range(0), spaces);
    QFont font = QApplication::font();
    font.setPixelSize(kivo::BubbleStyle::kBodyTextSize);
    for (auto _ : state) {
        const auto block = kivo::BubbleTextBlock::make(body, font, 400, Qt::black);
        benchmark::DoNotOptimize(block.rect);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_BubbleText, words, true)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BubbleText, noSpaces, false)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
