// The friends tab at 100 and 10,000 friends: one keystroke in the search
// field, a refresh whose answer changes one friend (applied by id through
// the store's list, the ordered view following one row), and painting one
// screen of rows. The view is the real one, shown on the offscreen platform.

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "views/friend/contacts_split_view.h"
#include "views/friend/friend_filter_model.h"
#include "views/friend/friend_list_view.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>

#include <memory>

namespace {

using kivo::AppState;
using kivo::Friend;
using kivo::FriendListView;

QList<Friend> makeFriends(int count) {
    static const QStringList letters{"#", "A", "B", "C", "L", "W", "Z", "a"};
    QList<Friend> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        Friend f;
        f.uid = 100000 + i;
        f.nick = i % 3 == 0 ? QStringLiteral("好友 %1").arg(i) : QStringLiteral("friend %1").arg(i);
        if (i % 7 == 0) f.remarkname = QStringLiteral("备注 %1").arg(i);
        f.letter = letters.at(i % letters.size());
        if (i % 2 == 0) f.sign = QStringLiteral("签名 %1").arg(i);
        rows.append(f);
    }
    return rows;
}

struct Fixture {
    std::unique_ptr<AppState> store;
    std::unique_ptr<FriendListView> view;
    QList<Friend> rows;

    explicit Fixture(int friends) {
        kivo::AppStateOptions options;
        options.startBootstrap = false;
        options.installAuthExpiredHandler = false;
        store = std::make_unique<AppState>(options);
        rows = makeFriends(friends);
        store->contacts()->friends()->replaceAll(rows);
        view = std::make_unique<FriendListView>(*store);
        view->resize(900, 800);
        view->show();
        QCoreApplication::processEvents();
    }
};

// One keystroke: the search text grows or shrinks by one character.
void searchKeystroke(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        f.view->rows()->setSearchText(longer ? QStringLiteral("friend 12")
                                             : QStringLiteral("friend 1"));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// A refresh answer equal to the list but for one friend's name, which moves
// that friend's row in the ordered view.
void refreshOneChanged(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    QList<Friend> changed = f.rows;
    const int row = int(changed.size() / 2);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        changed[row].remarkname =
            flip ? std::optional<QString>(QStringLiteral("Aaron")) : f.rows.at(row).remarkname;
        f.store->contacts()->friends()->replaceAll(changed);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// One screen of rows painted into an image.
void paintScreen(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    QWidget* viewport = f.view->split()->listView()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        viewport->render(&painter);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(searchKeystroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshOneChanged)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(paintScreen)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
