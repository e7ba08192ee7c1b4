// The store's session list and open conversation at 100 and 10,000 chats:
// one incoming message, a burst of 1,000 frames, and opening a chat with a
// page of 20 messages. Frames reach the store through its IM delegate as
// the connection hands them over; the models are the ones the views show.

#include "services/store/app_state.h"
#include "settings/user_defaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

namespace {

using kivo::AppState;
using kivo::ChatSession;
using kivo::IMCommand;
using kivo::SessionRow;

QList<SessionRow> makeRows(int count) {
    QList<SessionRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChatSession s;
        s.id = 1000 + i;
        s.name = QStringLiteral("会话 %1").arg(i);
        s.chatmode = i % 5 == 0 ? 2 : 1;
        s.notreadcount = 0;
        s.msgresume = QStringLiteral("最后一条消息 %1").arg(i);
        s.sendtime =
            QStringLiteral("2024-05-01 09:%1:00").arg(59 - i % 60, 2, 10, QLatin1Char('0'));
        s.lastmsgid = 50000 + i;
        rows.append(SessionRow::make(std::move(s)));
    }
    return rows;
}

std::unique_ptr<AppState> makeStore(int sessions) {
    kivo::AppStateOptions options;
    options.startBootstrap = false;
    options.installAuthExpiredHandler = false;
    auto store = std::make_unique<AppState>(options);
    store->sessions()->replaceAll(makeRows(sessions));
    return store;
}

QJsonObject message(qint64 chat, qint64 mid) {
    return QJsonObject{{"chatlinkid", chat},
                       {"mid", mid},
                       {"uid", 42},
                       {"nick", "李雷"},
                       {"ct", 1},
                       {"c", QStringLiteral("你好 %1").arg(mid)},
                       {"t", "2024-06-01 08:00:00"}};
}

void deliver(AppState& store, int code, const QJsonObject& body) {
    store.imSocket(nullptr, kivo::imCommandFromRaw(code), code, body);
}

// One message for the chat at row 50: its row moves to the top and its
// badge changes.
void incomingMessage(benchmark::State& state) {
    auto store = makeStore(int(state.range(0)));
    qint64 mid = 1;
    for (auto _ : state) {
        const qint64 chat = store->sessions()->at(50).id;
        deliver(*store, 603, message(chat, ++mid));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same for the chat at the bottom of the list, the longest move.
void incomingMessageLastRow(benchmark::State& state) {
    auto store = makeStore(int(state.range(0)));
    qint64 mid = 1;
    for (auto _ : state) {
        const qint64 chat = store->sessions()->at(store->sessions()->count() - 1).id;
        deliver(*store, 603, message(chat, ++mid));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// 1,000 frames of one turn over 100 chats near the top, applied together.
void burstOf1000(benchmark::State& state) {
    auto store = makeStore(int(state.range(0)));
    qint64 mid = 1;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            deliver(*store, 603, message(store->sessions()->at(i % 100).id, ++mid));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// What a model reset per frame would cost: one reset of the whole list.
void oneModelReset(benchmark::State& state) {
    auto store = makeStore(int(state.range(0)));
    const QList<SessionRow> rows = makeRows(int(state.range(0)));
    for (auto _ : state)
        store->sessions()->replaceAll(rows);
}

// Opening a chat (no IM socket: the requests are dropped) and merging the
// answer's page of 20 messages, decoded on the thread pool, up to the moment
// the page is in the list.
void openChatWith20(benchmark::State& state) {
    auto store = makeStore(int(state.range(0)));
    QJsonArray page;
    for (int i = 20; i >= 1; --i)
        page.append(message(0, 7000 + i));
    int turn = 0;
    for (auto _ : state) {
        const ChatSession chat = store->sessions()->at(turn++ % 2 ? 10 : 11);
        QJsonArray data = page;
        for (auto&& value : data) {
            QJsonObject object = value.toObject();
            object.insert(QStringLiteral("chatlinkid"), chat.id);
            value = object;
        }
        store->selectSession(chat);
        QCoreApplication::processEvents();
        deliver(*store, 605,
                QJsonObject{{"chatlinkid", chat.id}, {"lastPage", false}, {"data", data}});
        // The page is decoded on the thread pool and merged when it is back.
        QElapsedTimer waited;
        waited.start();
        while (store->messages()->count() != 20 && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (store->messages()->count() != 20) state.SkipWithError("page not merged");
    }
}

BENCHMARK(incomingMessage)->Arg(100)->Arg(10000);
BENCHMARK(incomingMessageLastRow)->Arg(100)->Arg(10000);
BENCHMARK(burstOf1000)->Arg(100)->Arg(10000);
BENCHMARK(oneModelReset)->Arg(100)->Arg(10000);
BENCHMARK(openChatWith20)->Arg(100)->Arg(10000);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    kivo::UserDefaults::useFile(home.filePath(QStringLiteral("defaults.json")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
