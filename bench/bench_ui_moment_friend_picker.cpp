// The moment friend picker over 100 and 10,000 friends: one keystroke in
// the search field (the list filtered again and one screen painted) and one
// tap on a friend (the set changed, the row and the count redrawn). The
// sheet is the real one over a friend list model on the offscreen
// platform, painted into an image.

#include "models/contacts/friend.h"
#include "services/store/lists/friend_list_model.h"
#include "settings/user_defaults.h"
#include "views/moments/sheets/moment_friend_filter_model.h"
#include "views/moments/sheets/moment_friend_picker_sheet.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace kivo;

const QStringList kSurnames{QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("张"),
                            QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨")};

Friend pickerBenchFriend(int i) {
    Friend f;
    f.uid = 100'000 + i;
    f.nick = kSurnames.at(i % kSurnames.size()) + QStringLiteral("同学") + QString::number(i) +
             QStringLiteral(" Friend");
    if (i % 3 == 0) f.remarkname = QStringLiteral("备注%1").arg(i);
    // Unreachable: rows paint their placeholders.
    f.avatar = QStringLiteral("http://127.0.0.1:9/a/%1.jpg").arg(i);
    return f;
}

struct PickerFixture {
    FriendListModel friends;
    QSet<qint64> selected;
    std::unique_ptr<MomentFriendPickerSheet> sheet;
    QImage canvas;

    explicit PickerFixture(int count) {
        QList<Friend> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.append(pickerBenchFriend(i));
        friends.replaceAll(std::move(rows));
        sheet = std::make_unique<MomentFriendPickerSheet>(QStringLiteral("选择可见好友"), friends,
                                                          selected);
        sheet->resize(360, 600);
        sheet->show();
        settle();
        canvas = QImage(sheet->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void paint() {
        QPainter painter(&canvas);
        sheet->render(&painter);
    }
};

// Typing a character and deleting it again, each time the list refilters.
void BM_PickerFilterKeystroke(benchmark::State& state) {
    PickerFixture f(int(state.range(0)));
    QLineEdit* search = f.sheet->searchField();
    const QStringList keys{QStringLiteral("李"), QStringLiteral("李同"), QStringLiteral("friend"),
                           QString()};
    int k = 0;
    for (auto _ : state) {
        search->setText(keys.at(k++ % keys.size()));
        f.settle();
        f.paint();
    }
    state.counters["shown"] = f.sheet->list()->model()->rowCount();
}
BENCHMARK(BM_PickerFilterKeystroke)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_PickerToggle(benchmark::State& state) {
    PickerFixture f(int(state.range(0)));
    const qint64 uid = f.friends.at(0).uid;
    for (auto _ : state) {
        f.sheet->toggle(uid);
        f.settle();
        f.paint();
    }
}
BENCHMARK(BM_PickerToggle)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
