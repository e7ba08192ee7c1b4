// The chat information sheet's history search over 100 and 10,000 loaded
// messages: one keystroke, which recomputes the hits from the query (the
// sheet does this on a change of query, chat or messages, never per paint),
// and the same keystroke through the real sheet, with its hits model and
// list, on the offscreen platform.

#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "views/chat/sheets/chat_history_search.h"
#include "views/chat/sheets/chat_history_search_sheet.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <memory>

namespace {

using kivo::ChatMessage;
using kivo::MessageRow;

constexpr qint64 kBenchChat = 4242;

QList<MessageRow> makeHistory(int count) {
    QList<MessageRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChatMessage m;
        m.mid = 10000 + i;
        m.chatlinkid = kBenchChat;
        m.ct = 1;
        m.uid = i % 2 ? 7 : 8;
        if (i % 3 == 0) m.nick = i % 2 ? QStringLiteral("李雷") : QStringLiteral("韩梅梅");
        m.c = QStringLiteral("第 %1 条消息：周末一起去爬山，顺便看看湖边的风景").arg(i);
        m.t = QStringLiteral("2024-05-01 09:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'));
        rows.append(MessageRow::make(std::move(m), std::nullopt));
    }
    return rows;
}

// Alternating queries, so each iteration is a change of query.
QString keystroke(int64_t iteration) {
    return iteration % 2 ? QStringLiteral("爬山 12") : QStringLiteral("条消息 1");
}

void searchKeystroke(benchmark::State& state) {
    kivo::MessageListModel messages;
    messages.replaceAll(makeHistory(int(state.range(0))));
    const kivo::HistorySearchScope scope{kBenchChat, kBenchChat, 7};
    int64_t i = 0;
    for (auto _ : state) {
        auto hits = kivo::searchLoadedHistory(messages, keystroke(i++), scope);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(searchKeystroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void sheetKeystroke(benchmark::State& state) {
    kivo::AppStateOptions options;
    options.startBootstrap = false;
    options.installAuthExpiredHandler = false;
    auto store = std::make_unique<kivo::AppState>(options);
    // The sheet searches only the open chat: open it, then load the rows.
    kivo::ChatSession session;
    session.id = kBenchChat;
    session.chatmode = 1;
    store->conversation()->selectSession(session);
    QCoreApplication::processEvents();
    store->conversation()->messages()->replaceAll(makeHistory(int(state.range(0))));
    kivo::ChatHistorySearchSheet sheet(*store->conversation(), *store->account(), session);
    sheet.resize(420, 520);
    sheet.show();
    QCoreApplication::processEvents();
    int64_t i = 0;
    for (auto _ : state) {
        sheet.queryField()->setText(keystroke(i++));
        benchmark::DoNotOptimize(sheet.hits().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(sheetKeystroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
