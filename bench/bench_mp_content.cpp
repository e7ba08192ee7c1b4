// The article content helpers on long bodies: taking a 1 MiB article with
// 2,000 picture tags apart (parse) and making its picture addresses
// absolute (fixHTMLImageURLs), each beside one global match of a picture
// pattern over the same text; and both on 1 MiB of tags that never close.

#include "config/app_config.h"
#include "models/official_accounts/mp_content_helper.h"
#include "settings/user_defaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using namespace kivo;

constexpr qsizetype kMiB = 1024 * 1024;

// Paragraphs with a picture tag every ~520 characters: 2,000 tags in 1 MiB.
QString articleWithPictures() {
    QString html;
    html.reserve(kMiB + 1024);
    int picture = 0;
    while (html.size() < kMiB) {
        html += QStringLiteral("<p>");
        html += QString(220, QChar(u'文'));
        html += QStringLiteral("</p>");
        html += QStringLiteral("<img src=\"/upload/article/%1.jpg\" alt=\"\">").arg(picture++);
        html += QStringLiteral("<p>") + QString(260, QChar(u'x')) + QStringLiteral("</p>\n");
    }
    return html;
}

// Tags that open and never close, with sources in them, to the end.
QString unclosedTags() {
    QString html;
    html.reserve(kMiB + 64);
    int i = 0;
    while (html.size() < kMiB)
        html += QStringLiteral("<img src=\"/u/%1.png\" <a href=\"/f\" 附件 ").arg(i++);
    return html;
}

const QString& picturesText() {
    static const QString text = articleWithPictures();
    return text;
}
const QString& unclosedText() {
    static const QString text = unclosedTags();
    return text;
}

void BM_OneGlobalMatch(benchmark::State& state) {
    const QRegularExpression re(QStringLiteral(R"re(<img[^>]+src\s*=\s*"([^"]+)"[^>]*/?>)re"),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    for (auto _ : state) {
        int count = 0;
        auto it = re.globalMatch(picturesText());
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * picturesText().size() * 2);
}
BENCHMARK(BM_OneGlobalMatch)->Unit(benchmark::kMillisecond);

void BM_ParsePictures(benchmark::State& state) {
    for (auto _ : state) {
        const MpContentHelper::Parsed parsed = MpContentHelper::parse(picturesText());
        benchmark::DoNotOptimize(parsed.mediaURLs.size());
    }
    state.counters["urls"] = double(MpContentHelper::parse(picturesText()).mediaURLs.size());
}
BENCHMARK(BM_ParsePictures)->Unit(benchmark::kMillisecond);

void BM_FixPictures(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MpContentHelper::fixHTMLImageURLs(picturesText()).size());
}
BENCHMARK(BM_FixPictures)->Unit(benchmark::kMillisecond);

void BM_ParseUnclosed(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MpContentHelper::parse(unclosedText()).text.size());
}
BENCHMARK(BM_ParseUnclosed)->Unit(benchmark::kMillisecond);

void BM_FixUnclosed(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MpContentHelper::fixHTMLImageURLs(unclosedText()).size());
}
BENCHMARK(BM_FixUnclosed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    kivo::UserDefaults::useFile(home.filePath(QStringLiteral("defaults.json")));
    kivo::UserDefaults::setValue(kivo::AppConfig::kResTargetKey,
                                 QStringLiteral("https://res.example"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
