// A red packet's claim detail at 100 and 10,000 claims: reading the detail
// answer into records (which the catalogue does on the thread pool for long
// lists), and on the GUI thread handing the claims to the list and painting
// one screen of it. The list is the real one (uniform painted rows) on the
// offscreen platform, painted into an image.

#include "models/money/red_packet_detail_info.h"
#include "views/chat/sheets/red_packet_claims.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPainter>

#include <memory>

namespace {

using namespace kivo;

QJsonObject detailAnswer(int claims) {
    QJsonArray rows;
    for (int i = 0; i < claims; ++i)
        rows.append(QJsonObject{{"id", i + 1},
                                {"uid", 20000 + i},
                                {"nick", QStringLiteral("领取人 %1").arg(i)},
                                {"amount", 1 + i % 97},
                                {"bizcompletetime", "2024-06-01 08:00:00"}});
    const QJsonObject info{
        {"nick", "李雷"},        {"remark", "恭喜发财"},   {"mode", 2},
        {"chatmode", 2},         {"status", "SUCCESS"},    {"amount", claims * 50},
        {"packetcount", claims}, {"receivedcount", claims}};
    return QJsonObject{{"info", info}, {"grablist", rows}};
}

void BM_ReadDetail(benchmark::State& state) {
    const QJsonObject answer = detailAnswer(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RedPacketDetailInfo::from(answer, QStringLiteral("S")));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadDetail)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// What the GUI thread does when a detail arrives: the claims go to the
// model, and the first screen is painted.
void BM_ShowDetailFirstScreen(benchmark::State& state) {
    const RedPacketDetailInfo detail =
        RedPacketDetailInfo::from(detailAnswer(int(state.range(0))), QStringLiteral("S"));
    RedPacketClaimModel model;
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(new RedPacketClaimDelegate(&view));
    view.setUniformItemSizes(true);
    view.resize(388, 420);
    view.show();
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        model.setClaims({});
        model.setClaims(detail.grabList);
        QPainter painter(&canvas);
        view.render(&painter);
    }
}
BENCHMARK(BM_ShowDetailFirstScreen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
