// Sending a text into the open chat at 100 and at 10,000 messages, and an
// incoming burst of 1,000 messages from others over 100 chats with the
// notification rules applied. The store is the real one; there is no socket,
// so a sent frame is dropped and marked as such, as it would be offline.

#include "network/im_frame.h"
#include "network/im_socket_client.h"
#include "platform/fake_notification_backend.h"
#include "services/notifications/desktop_notify.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "settings/user_defaults.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

using kivo::AppState;
using kivo::ChatMessage;
using kivo::ChatSession;
using kivo::MessageRow;
using kivo::SessionRow;

QList<SessionRow> makeSessions(int count) {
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
        rows.append(SessionRow::make(std::move(s)));
    }
    return rows;
}

QList<MessageRow> makeMessages(qint64 chat, int count) {
    QList<MessageRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChatMessage m;
        m.mid = 100000 + i;
        m.chatlinkid = chat;
        m.uid = 42;
        m.ct = 1;
        m.c = QStringLiteral("历史消息 %1").arg(i);
        m.t = QStringLiteral("2024-05-01 09:00:00");
        rows.append(MessageRow::make(std::move(m), std::nullopt));
    }
    return rows;
}

std::unique_ptr<AppState> makeStore(int sessions, kivo::DesktopNotify* notify = nullptr) {
    kivo::AppStateOptions options;
    options.notify = notify;
    options.startBootstrap = false;
    options.installAuthExpiredHandler = false;
    auto store = std::make_unique<AppState>(options);
    store->sessions()->list()->replaceAll(makeSessions(sessions));
    return store;
}

// One text into a one-to-one chat holding range(0) messages: encryption,
// the row shown at once and the frame handed to the connection.
void sendTextInto(benchmark::State& state) {
    auto store = makeStore(100);
    const ChatSession chat = store->sessions()->list()->at(1);
    store->conversation()->selectSession(chat);
    QCoreApplication::processEvents();
    store->conversation()->messages()->replaceAll(makeMessages(chat.id, int(state.range(0))));
    int n = 0;
    for (auto _ : state) {
        store->conversation()->sendText(QStringLiteral("你好 %1").arg(++n));
        QCoreApplication::processEvents();
        state.PauseTiming();
        store->conversation()->messages()->removeAt(store->conversation()->messages()->count() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// 1,000 messages from others over 100 chats in one turn: rows moved once,
// unread counts, and a notification each.
void incomingBurstOver100Chats(benchmark::State& state) {
    kivo::FakeNotificationBackend backend;
    kivo::DesktopNotify notify(backend);
    auto store = makeStore(int(state.range(0)), &notify);
    qint64 mid = 1;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const QJsonObject body{{"chatlinkid", store->sessions()->list()->at(i % 100).id},
                                   {"mid", ++mid},
                                   {"uid", 42},
                                   {"nick", "李雷"},
                                   {"ct", 1},
                                   {"c", QStringLiteral("你好 %1").arg(mid)},
                                   {"t", "2024-06-01 08:00:00"}};
            Q_EMIT store->im()->didReceive(
                kivo::IMFrame{kivo::IMCommand::friendChatNtf, 603, body, {}});
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        backend.added.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(sendTextInto)->Arg(100)->Arg(10000);
BENCHMARK(incomingBurstOver100Chats)->Arg(100)->Arg(10000);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    kivo::UserDefaults::useFile(home.filePath(QStringLiteral("defaults.json")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
