// The chat list at 100 and 10,000 chats: a row moved to the top by an
// incoming message (through the store, the list's rows and the view), one
// keystroke in the search field, and painting one screen of rows. The view
// is the real one, shown on the offscreen platform.

#include "network/im_frame.h"
#include "network/im_socket_client.h"
#include "services/store/app_state.h"
#include "services/store/session_store.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/session_section_model.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QListView>
#include <QPainter>

#include <memory>

namespace {

using kivo::AppState;
using kivo::ChatListView;
using kivo::ChatSession;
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
        s.notreadcount = i % 7;
        s.topflag = i < 3 ? 1 : 0;
        s.msgfreeflag = i % 11 == 0 ? 1 : 0;
        s.msgresume = QStringLiteral("最后一条消息 %1").arg(i);
        s.sendtime =
            QStringLiteral("2024-05-01 09:%1:00").arg(59 - i % 60, 2, 10, QLatin1Char('0'));
        rows.append(SessionRow::make(std::move(s)));
    }
    return rows;
}

struct Fixture {
    std::unique_ptr<AppState> store;
    std::unique_ptr<ChatListView> list;

    explicit Fixture(int sessions) {
        kivo::AppStateOptions options;
        options.startBootstrap = false;
        options.installAuthExpiredHandler = false;
        store = std::make_unique<AppState>(options);
        store->sessions()->list()->replaceAll(makeRows(sessions));
        list = std::make_unique<ChatListView>(*store);
        list->resize(292, 800);
        list->show();
        QCoreApplication::processEvents();
    }
};

QJsonObject message(qint64 chat, qint64 mid) {
    return QJsonObject{{"chatlinkid", chat},
                       {"mid", mid},
                       {"uid", 42},
                       {"nick", "李雷"},
                       {"ct", 1},
                       {"c", QStringLiteral("你好 %1").arg(mid)},
                       {"t", "2024-06-01 08:00:00"}};
}

// One message for the chat at row 50: the store moves its row to the top,
// the list's rows follow with one move, the view lays out and repaints.
void moveToTop(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    qint64 mid = 1;
    for (auto _ : state) {
        const qint64 chat = f.store->sessions()->list()->at(50).id;
        Q_EMIT f.store->im()->didReceive(
            kivo::IMFrame{kivo::imCommandFromRaw(603), 603, message(chat, ++mid), {}});
        QCoreApplication::processEvents();
        f.list->listView()->viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations());
}

// The list's rows alone, without a view: what the filter model pays.
void moveToTopRowsOnly(benchmark::State& state) {
    kivo::AppStateOptions options;
    options.startBootstrap = false;
    options.installAuthExpiredHandler = false;
    AppState store(options);
    store.sessions()->list()->replaceAll(makeRows(int(state.range(0))));
    kivo::SessionSectionModel rows(store.sessions()->list());
    qint64 mid = 1;
    for (auto _ : state) {
        const qint64 chat = store.sessions()->list()->at(50).id;
        Q_EMIT store.im()->didReceive(
            kivo::IMFrame{kivo::imCommandFromRaw(603), 603, message(chat, ++mid), {}});
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// One keystroke in the search field: the rows are rebuilt from the filter.
void filterKeystroke(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        f.list->rows()->setFilter(longer ? QStringLiteral("会话 12") : QStringLiteral("会话 1"));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// One screen of rows painted into an image, layouts kept from the last paint.
void paintScreen(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    QWidget* viewport = f.list->listView()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        viewport->render(&painter);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(moveToTop)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(moveToTopRowsOnly)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(filterKeystroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(paintScreen)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
