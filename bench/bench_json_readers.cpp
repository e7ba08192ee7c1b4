// The tolerant readers over a 1,000-row list answer, beside the bare JSON
// parse of the same text.
#include "json/json_readers.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Builds one 1,000-row JSON list answer and times two passes over it: the bare QJsonDocument
// parse, and the same parse followed by reading every row's fields through the tolerant readers,
// so the gap between the two is what the readers cost. The rows carry values the readers must
// convert: the id as a string, the nick padded with spaces, the time as a number, the read flag as
// a bool and the score as a fraction.
QByteArray listAnswer() {
    QByteArray out = R"({"ok":true,"code":0,"msg":"","data":{"list":[)";
    for (int i = 0; i < 1000; ++i) {
        if (i) out += ',';
        out += R"({"id":")" + QByteArray::number(100000 + i) + R"(","nick":"  用户)" +
               QByteArray::number(i) + R"(  ","avatar":"/img/a.png","ct":)" +
               QByteArray::number(i % 7) + R"(,"t":1700000000123,"readflag":true,"score":12.75})";
    }
    out += "]}}";
    return out;
}

void BM_ParseOnly(benchmark::State& state) {
    const QByteArray text = listAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
    // Both benchmarks report the same text size per iteration, so their throughputs compare
    // directly.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseOnly);

void BM_ParseAndRead(benchmark::State& state) {
    const QByteArray text = listAnswer();
    for (auto _ : state) {
        const QJsonObject root = QJsonDocument::fromJson(text).object();
        // The sum keeps every read's result live; a field a reader cannot turn into a value adds
        // nothing through value_or.
        qint64 sum = 0;
        for (const QJsonObject& row : kivo::parseListJSON(root.value(QLatin1StringView("data")))) {
            sum += kivo::int64(row.value(QLatin1StringView("id"))).value_or(0);
            sum +=
                kivo::stringFlex(row.value(QLatin1StringView("nick"))).value_or(QString()).size();
            sum += kivo::timeFlex(row.value(QLatin1StringView("t"))).value_or(QString()).size();
            sum += kivo::flag(row.value(QLatin1StringView("readflag")));
            sum += kivo::int64(row.value(QLatin1StringView("score"))).value_or(0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseAndRead);

} // namespace

BENCHMARK_MAIN();
