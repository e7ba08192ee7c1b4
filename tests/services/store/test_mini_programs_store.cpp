// The mini-program tab's store against the local test server's demo
// programs: loading the lists, opening (install, update, recent list,
// launch) and its failures.

#include "fakezorq/demo_mini_programs.h"
#include "services/store/mini_programs_store.h"
#include "storage/mini_program_recent_store.h"
#include "support/mini_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using fakezorq::DemoMiniPrograms;
using fakezorq::Reply;

namespace {

// Parses the first demo row whose appId matches; with no match it returns a default-constructed
// item.
MiniProgramItem demoItem(const char* appId) {
    for (const QJsonObject& row : DemoMiniPrograms().listRows())
        if (row.value(QStringLiteral("appId")).toString() == QLatin1StringView(appId))
            return *MiniProgramItem::from(row);
    return {};
}

// Reads the app ids in model order, so a comparison checks the order as well as the members.
QStringList storeIdsOf(const MiniProgramListModel& model) {
    QStringList ids;
    for (int row = 0; row < model.count(); ++row)
        ids.append(model.at(row).appId);
    return ids;
}

} // namespace

class TestMiniProgramsStore : public QObject {
    Q_OBJECT

    test::MiniFixture m_mini;
    // Built afresh and installed on the server in init, before every test.
    std::unique_ptr<DemoMiniPrograms> m_demo;

    // Each test builds its own store after init has reset the fixture. The recent test records its
    // entries before calling this, and the new store shows them at once.
    std::unique_ptr<MiniProgramsStore> makeStore() {
        return std::make_unique<MiniProgramsStore>(MiniProgramsStore::Options());
    }

    // Runs the open to its end. Failures are checked through errorOccurred, runtime() and
    // openingId(), not through this helper.
    static void open(MiniProgramsStore& store, const MiniProgramItem& item) {
        test::runTask(store.open(item));
    }

private Q_SLOTS:
    // The fixture's server is started once for the whole case; a failed start fails the case here.
    void initTestCase() { QVERIFY(m_mini.start()); }

    void init() {
        m_mini.reset();
        // Clearing the package cache makes every test download and install from scratch. The
        // download count in openingIsExclusive and the numbered version folders in
        // theNotesUpdateOnTheSecondOpening rely on that.
        QDir(AppCache::miniDir()).removeRecursively();
        m_demo = std::make_unique<DemoMiniPrograms>();
        m_demo->install(m_mini.server, {});
    }

    void reloadingFillsTheListsWhileLoadingShows() {
        auto store = makeStore();
        QSignalSpy loading(store.get(), &MiniProgramsStore::loadingChanged);
        auto running = store->reload();
        // loading() is already true when reload() returns, before its task runs, and false after
        // it, which makes two loadingChanged emissions in all.
        QVERIFY(store->loading());
        test::runTask(std::move(running));
        QVERIFY(!store->loading());
        QCOMPARE(loading.count(), 2);
        QCOMPARE(storeIdsOf(*store->items()),
                 (QStringList{DemoMiniPrograms::kWeather, DemoMiniPrograms::kNotes,
                              DemoMiniPrograms::kBridge}));
        // The list is read POST first.
        QCOMPARE(m_mini.server.requests(test::MiniFixture::route("/mini/list")).first().method,
                 QByteArray("POST"));
    }

    void aFailedReloadKeepsTheListAndSaysSo() {
        auto store = makeStore();
        test::runTask(store->reload());
        // The spies are made after the first, successful reload, so they count only the failing
        // one. That gives a single error naming the HTTP status, the three earlier items kept with
        // no model reset, and loading cleared anyway.
        QSignalSpy errors(store.get(), &MiniProgramsStore::errorOccurred);
        QSignalSpy resets(store->items(), &QAbstractItemModel::modelReset);
        m_mini.server.setReply(test::MiniFixture::route("/mini/list"), Reply::raw(500, "x"));
        test::runTask(store->reload());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("小程序列表加载失败：HTTP 500"));
        QCOMPARE(store->items()->count(), 3);
        QCOMPARE(resets.count(), 0);
        QVERIFY(!store->loading());
    }

    void openingInstallsRemembersAndLaunches() {
        auto store = makeStore();
        const MiniProgramItem weather = demoItem(DemoMiniPrograms::kWeather);
        QSignalSpy launched(store.get(), &MiniProgramsStore::runtimeChanged);
        auto opening = store->open(weather);
        // openingId is set as soon as open() returns and cleared when the task ends. pagePath
        // stays unset for an item that names no page, and the package root holds the unpacked
        // index.html.
        QCOMPARE(store->openingId(), weather.appId);
        test::runTask(std::move(opening));
        QCOMPARE(store->openingId(), QString());
        QCOMPARE(launched.count(), 1);
        QVERIFY(store->runtime());
        QCOMPARE(store->runtime()->app, weather);
        QCOMPARE(store->runtime()->pagePath, std::nullopt);
        QVERIFY(QFileInfo::exists(store->runtime()->packageRoot + "/index.html"));
        QCOMPARE(storeIdsOf(*store->recent()), QStringList{weather.appId});
        QCOMPARE(test::runTask(MiniProgramsStore::windowTitle(*store->runtime())).value,
                 QStringLiteral("今日天气"));
    }

    void openingIsExclusive() {
        auto store = makeStore();
        // The first download answer is held for 300 ms, so the bridge open starts while the
        // weather open is still running. That second open is dropped, which leaves one download
        // and weather as the runtime.
        m_mini.server.delayNth(test::MiniFixture::route("/mini/downloadPackage"), 1, 300);
        auto first = store->open(demoItem(DemoMiniPrograms::kWeather));
        test::runTask(store->open(demoItem(DemoMiniPrograms::kBridge)));
        test::runTask(std::move(first));
        QCOMPARE(m_mini.server.callCount(test::MiniFixture::route("/mini/downloadPackage")), 1);
        QCOMPARE(store->runtime()->app.appId, QString::fromLatin1(DemoMiniPrograms::kWeather));
    }

    void aFailedOpenShowsTheErrorAlone() {
        auto store = makeStore();
        QSignalSpy errors(store.get(), &MiniProgramsStore::errorOccurred);
        // A 200 answer whose body is no zip archive makes the install fail. The result is one
        // error, no runtime, openingId cleared, and nothing recorded as recent, since no launch
        // took place.
        m_mini.server.setReply(test::MiniFixture::route("/mini/downloadPackage"),
                               Reply::raw(200, "P", "application/zip"));
        open(*store, demoItem(DemoMiniPrograms::kWeather));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("安装包下载失败"));
        QVERIFY(!store->runtime());
        QCOMPARE(store->openingId(), QString());
        QVERIFY(store->recent()->isEmpty());
    }

    void theNotesUpdateOnTheSecondOpening() {
        auto store = makeStore();
        const MiniProgramItem notes = demoItem(DemoMiniPrograms::kNotes);
        open(*store, notes);
        // Each version unpacks into its own numbered folder under the app's folder: 1 on the first
        // open, and 2 when the closed program is opened again.
        QCOMPARE(store->runtime()->packageRoot, MiniPackageManager::appFolder(notes.appId) + "/1");
        // The first version has no description: the default one names it.
        QCOMPARE(test::runTask(MiniProgramsStore::windowTitle(*store->runtime())).value,
                 QStringLiteral("小程序"));
        store->closeRuntime();
        QVERIFY(!store->runtime());
        open(*store, notes);
        QCOMPARE(store->runtime()->packageRoot, MiniPackageManager::appFolder(notes.appId) + "/2");
        QCOMPARE(test::runTask(MiniProgramsStore::windowTitle(*store->runtime())).value,
                 QStringLiteral("便签 2.0"));
        // The first version's folder stays.
        QVERIFY(QFileInfo::exists(MiniPackageManager::appFolder(notes.appId) + "/1"));
    }

    void theRecentSectionShowsTwelve() {
        // Fifteen entries, app.0 to app.14, are recorded before the store exists. The store shows
        // only kRecentShown of them, newest first.
        for (int i = 0; i < 15; ++i) {
            MiniProgramItem item;
            item.appId = QStringLiteral("app.%1").arg(i);
            item.name = item.appId;
            MiniProgramRecentStore::record(item);
        }
        auto store = makeStore();
        QCOMPARE(store->recent()->count(), MiniProgramsStore::kRecentShown);
        QCOMPARE(store->recent()->at(0).appId, QStringLiteral("app.14"));
    }

    void onlyTheWindowsOwnCloseReadsTheRecentListAgain() {
        auto store = makeStore();
        open(*store, demoItem(DemoMiniPrograms::kWeather));
        MiniProgramItem other;
        other.appId = QStringLiteral("elsewhere");
        other.name = other.appId;
        MiniProgramRecentStore::record(other);
        // dismissRuntime clears the runtime without rereading the recent list, so the entry
        // recorded behind the store's back stays hidden and only weather is counted.
        store->dismissRuntime();
        QVERIFY(!store->runtime());
        QCOMPARE(store->recent()->count(), 1);
        open(*store, demoItem(DemoMiniPrograms::kBridge));
        other.appId = QStringLiteral("later");
        MiniProgramRecentStore::record(other);
        // closeRuntime rereads the list newest first: later, bridge, elsewhere, then weather.
        store->closeRuntime();
        QCOMPARE(storeIdsOf(*store->recent()),
                 (QStringList{"later", DemoMiniPrograms::kBridge, "elsewhere",
                              DemoMiniPrograms::kWeather}));
    }

    // The open program and the server's list were the signed-out user's;
    // the recent list stays with the device.
    void signingOutClosesTheProgramAndDropsTheList() {
        auto store = makeStore();
        test::runTask(store->reload());
        open(*store, demoItem(DemoMiniPrograms::kWeather));
        QVERIFY(store->runtime());
        // The spy starts after the open, so the one emission it counts is the sign-out's.
        QSignalSpy runtime(store.get(), &MiniProgramsStore::runtimeChanged);
        store->signOut();
        QVERIFY(!store->runtime());
        QCOMPARE(runtime.count(), 1);
        QCOMPARE(store->items()->count(), 0);
        QCOMPARE(storeIdsOf(*store->recent()), QStringList{DemoMiniPrograms::kWeather});
    }
};

// Runs without a GUI application; the store needs only the event loop.
QTEST_GUILESS_MAIN(TestMiniProgramsStore)
#include "test_mini_programs_store.moc"
