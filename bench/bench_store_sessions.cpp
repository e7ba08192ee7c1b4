// The store's session list and open conversation at 100 and 10,000 chats:
// one incoming message, a burst of 1,000 frames, and opening a chat with a
// page of 20 messages. Frames reach the store as its IM connection hands
// them over once read (no socket); the models are the ones the views show.

#include "network/im_frame.h"
#include "network/im_socket_client.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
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
        if (i % 5 == 0)
            s.chatmode = ChatSession::kGroupChatMode;
        else
            s.chatmode = 1;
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
    store->sessions()->list()->replaceAll(makeRows(sessions));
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
    Q_EMIT store.im()->didReceive(kivo::IMFrame{kivo::imCommandFromRaw(code), code, body, {}});
}

// One message for the chat at row 50: its row moves to the top and its
// badge changes.
void incomingMessage(benchmark::State& state) {
    auto store = makeStore(int(state.range(0)));
    qint64 mid = 1;
    for (auto _ : state) {
        const qint64 chat = store->sessions()->list()->at(50).id;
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
        const qint64 chat =
            store->sessions()->list()->at(store->sessions()->list()->count() - 1).id;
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
            deliver(*store, 603, message(store->sessions()->list()->at(i % 100).id, ++mid));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// What a model reset per frame would cost: one reset of the whole list.
void oneModelReset(benchmark::State& state) {
    auto store = makeStore(int(state.range(0)));
    const QList<SessionRow> rows = makeRows(int(state.range(0)));
    for (auto _ : state)
        store->sessions()->list()->replaceAll(rows);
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
        const ChatSession chat = store->sessions()->list()->at(turn++ % 2 ? 10 : 11);
        QJsonArray data = page;
        for (auto&& value : data) {
            QJsonObject object = value.toObject();
            object.insert(QStringLiteral("chatlinkid"), chat.id);
            value = object;
        }
        store->conversation()->selectSession(chat);
        QCoreApplication::processEvents();
        deliver(*store, 605,
                QJsonObject{{"chatlinkid", chat.id}, {"lastPage", false}, {"data", data}});
        // The page is decoded on the thread pool and merged when it is back.
        QElapsedTimer waited;
        waited.start();
        while (store->conversation()->messages()->count() != 20 && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (store->conversation()->messages()->count() != 20)
            state.SkipWithError("page not merged");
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
