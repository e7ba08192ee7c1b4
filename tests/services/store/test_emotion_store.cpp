// The emoji panel's and the favourites sheet's scopes against the demo
// world: "mine" (favourites then packs, duplicates once, silent failures,
// the shared loading flag), browsing a pack with its detail fallback, the
// store's search, detail and install with both reloads, and the favourites'
// load and deletes (only an accepted delete removes rows).

#include "fakezorq/demo_emotions.h"
#include "services/store/app_state.h"
#include "services/store/emotion_store.h"
#include "services/store/emotions/collect_list_state.h"
#include "services/store/emotions/emoji_panel_state.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoEmotions;
using fakezorq::DemoWorld;
using fakezorq::Reply;
using Tab = EmojiPanelState::Tab;

namespace {

// Timeout in milliseconds for the QTRY_* macros, which keep polling the condition until it holds
// or this much time has passed.
constexpr int kWait = 5000;

// Builds the full path that the fake HTTP layer counts calls under, e.g. "/collect/emotionList"
// becomes "/myzorq/collect/emotionList.zorq_x"; f.paths() in the install tests lists the same
// calls without the "/myzorq" prefix.
QString emotionPath(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}
const QString kCollects = emotionPath("/collect/emotionList");
const QString kMyPacks = emotionPath("/emj/myPacks");
const QString kStoreList = emotionPath("/emj/storeList");
const QString kPackItems = emotionPath("/emj/packItems");
const QString kPackDetail = emotionPath("/emj/packDetail");
const QString kInstall = emotionPath("/emj/install");
const QString kUninstall = emotionPath("/emj/uninstall");
const QString kMsgList = emotionPath("/collect/msgList");
const QString kDeleteMsg = emotionPath("/collect/deleteMsg");

// Flattens the sticker model to its emotion strings in model order, so a whole grid compares in
// one QCOMPARE.
QStringList emotionsOf(const StickerEntryListModel* model) {
    QStringList out;
    for (const StickerEntry& entry : model->entries())
        out.append(entry.emotion);
    return out;
}

// Pack ids in model order with duplicates kept, so a test can see both the order and any repeated
// id.
QList<qint64> idsOf(const EmjPackListModel* model) {
    QList<qint64> out;
    for (const EmjPack& pack : model->packs())
        out.append(pack.id);
    return out;
}

// Duplicates are kept on purpose: anAcceptedDeleteRemovesEveryRowOfItsId expects {1, 2, 1} before
// the delete.
QList<qint64> idsOf(const CollectedMessageListModel* model) {
    QList<qint64> out;
    for (const CollectedMessage& item : model->items())
        out.append(item.id);
    return out;
}

// The default name stands for what the tapped card showed; detail tests compare
// storeDetail()->name against it to tell the card's data from the server's.
EmjPack packOf(qint64 id, const QString& name = QStringLiteral("卡片上的名字")) {
    EmjPack pack;
    pack.id = id;
    pack.name = name;
    return pack;
}

// A minimal pack row for a scripted myPacks reply, e.g. packRow(5) gives {"id": 5, "name": "包5"}.
QJsonObject packRow(qint64 id) {
    return QJsonObject{{"id", id}, {"name", QStringLiteral("包%1").arg(id)}};
}

} // namespace

class TestEmotionStore : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Owns the signed-in app; m_store is borrowed from it and must not be used after cleanup()
    // resets m_app.
    std::unique_ptr<AppState> m_app;
    EmotionStore* m_store = nullptr;

    qint64 demoUid() const { return DemoWorld::demo().uid; }

private Q_SLOTS:
    // Runs once for the whole class; if the fixture cannot start, the QVERIFY fails here.
    void initTestCase() { QVERIFY(f.start()); }
    // The order matters: reset the demo world, sign in, and then clear the recorded requests so
    // the sign-in traffic never counts in callCount().
    void init() {
        f.reset();
        m_app = f.signedIn();
        m_store = m_app->emotions();
        f.http.clearRequests();
    }
    void cleanup() { m_app.reset(); }

    // --- Tabs ------------------------------------------------------------------------

    void tabsHaveTheirRawValuesAndTitles() {
        // The list order fixes the raw values emoji=0, mine=1, store=2, so 2 maps to store while 3
        // and -1 fall outside and give nullopt.
        QCOMPARE(EmojiPanelState::allTabs(), (QList<Tab>{Tab::emoji, Tab::mine, Tab::store}));
        QCOMPARE(EmojiPanelState::tabFromRaw(2), std::optional<Tab>(Tab::store));
        QCOMPARE(EmojiPanelState::tabFromRaw(3), std::nullopt);
        QCOMPARE(EmojiPanelState::tabFromRaw(-1), std::nullopt);
        QCOMPARE(EmojiPanelState::tabTitle(Tab::mine), QStringLiteral("收藏"));
    }

    void tabSwitchesReloadAsTheyShould() {
        // With a null parent the unique_ptr is the panel's only owner and deletes it at the end of
        // the test.
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        panel->setTab(Tab::mine);
        // Entering mine starts both requests of the mine reload, the packs and the favourites.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kMyPacks), 1, kWait);
        QCOMPARE(f.http.callCount(kCollects), 1);
        // Waiting for loading to clear keeps this reload from overlapping the store reload started
        // below.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), kWait);
        panel->setTab(Tab::mine); // the tab shown: nothing
        // Passing through emoji issues no request of its own; the counts checked below show that
        // only mine and store load.
        panel->setTab(Tab::emoji);
        panel->setTab(Tab::store);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kStoreList), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), kWait);
        // Coming back to mine reloads it a second time, while storeList stays at one call because
        // store was not entered again.
        panel->setTab(Tab::mine);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kMyPacks), 2, kWait);
        QCOMPARE(f.http.callCount(kCollects), 2);
        QCOMPARE(f.http.callCount(kStoreList), 1);
    }

    // --- Mine ------------------------------------------------------------------------

    void mineLoadsFavouritesAndPacks() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        // Two loadingChanged signals mean one switch on and one switch off for a single reload.
        QSignalSpy loading(panel.get(), &EmojiPanelState::loadingChanged);
        runTask(panel->reloadMine());
        QCOMPARE(loading.count(), 2);
        QVERIFY(!panel->loading());
        QCOMPARE(emotionsOf(panel->collects()),
                 (QStringList{"/demo/emj/fav-1.png", "/demo/emj/fav-2.png"}));
        // The second favourite's width comes from the demo data, which shows that sizes are read
        // as well as paths.
        QCOMPARE(panel->collects()->at(1).w, 96);
        QCOMPARE(idsOf(panel->myPacks()), QList<qint64>{DemoEmotions::kBearPack});
    }

    void duplicatePackIdsShowOnce() {
        // Scripts only the first myPacks call; id 5 appears twice, and the expected {5, 6, 7}
        // shows the first occurrence kept in its place and the later one dropped.
        f.http.replyNth(kMyPacks, 1,
                        Reply::success(QJsonArray{packRow(5), packRow(6), packRow(5), packRow(7)}));
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        runTask(panel->reloadMine());
        QCOMPARE(idsOf(panel->myPacks()), (QList<qint64>{5, 6, 7}));
    }

    void failedLoadsLookLikeAnEmptyAccount() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        // The first reload fills the favourites from the demo world, so the emptiness checked
        // later comes from the failures and not from missing data.
        runTask(panel->reloadMine());
        QVERIFY(!panel->collects()->isEmpty());
        // The second call of each path fails in a different way, one with a refusal in the reply
        // and one with HTTP 500; both end as empty lists, not as an error, and loading still
        // clears.
        f.http.replyNth(kCollects, 2, Reply::failure(QStringLiteral("忙")));
        f.http.failNth(kMyPacks, 2, 500);
        runTask(panel->reloadMine());
        QVERIFY(panel->collects()->isEmpty());
        QVERIFY(panel->myPacks()->isEmpty());
        QVERIFY(!panel->loading());
    }

    void favouritesAreWrittenBeforeThePacksArrive() {
        // Only the first myPacks call is held back by 400 ms, so the favourites reply lands first.
        f.http.delayNth(kMyPacks, 1, 400);
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        auto reload = panel->reloadMine();
        QTRY_COMPARE_WITH_TIMEOUT(panel->collects()->count(), 2, kWait);
        QVERIFY(panel->myPacks()->isEmpty());
        // Loading is still on here because the mine reload has not yet finished its pack request.
        QVERIFY(panel->loading());
        runTask(std::move(reload));
        QCOMPARE(panel->myPacks()->count(), 1);
    }

    void theFirstReloadToEndClearsLoadingAndTheLastWins() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        // The 500 ms delay lets the store reload, started second, end before mine.
        f.http.delayNth(kMyPacks, 1, 500);
        auto slow = panel->reloadMine();
        runTask(panel->reloadStore());
        // The store's reload ended first: loading is off while mine still runs.
        QVERIFY(!panel->loading());
        // Nothing from the delayed mine reload has been written yet.
        QVERIFY(panel->myPacks()->isEmpty());
        runTask(std::move(slow));
        // The slower mine reload still writes its packs after the store reload has ended and
        // cleared the flag.
        QCOMPARE(idsOf(panel->myPacks()), QList<qint64>{DemoEmotions::kBearPack});
    }

    void aPackWithoutItemsFallsBackToItsDetail() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        // The packItems reply for kDetailPack has no stickers, so the panel asks packDetail and
        // fills the grid with the 5 stickers from there.
        runTask(panel->openMyPack(packOf(DemoEmotions::kDetailPack)));
        QCOMPARE(panel->browsingPack()->id, DemoEmotions::kDetailPack);
        QCOMPARE(panel->packItems()->count(), 5);
        QCOMPARE(f.http.callCount(kPackItems), 1);
        QCOMPARE(f.http.callCount(kPackDetail), 1);

        runTask(panel->openMyPack(packOf(DemoEmotions::kBearPack)));
        QCOMPARE(panel->packItems()->count(), 8);
        // The bear pack's items reply has stickers, so packDetail stays at one call.
        QCOMPARE(f.http.callCount(kPackDetail), 1);

        // Both failing: an empty grid under the header.
        f.http.failNth(kPackItems, 3, 500);
        // Call numbers count per path: this is the test's third packItems call but only its second
        // packDetail call, since the bear pack never reached the detail.
        f.http.failNth(kPackDetail, 2, 500);
        runTask(panel->openMyPack(packOf(DemoEmotions::kCatPack)));
        // Even when both requests fail, the tapped pack remains the one being browsed.
        QCOMPARE(panel->browsingPack()->id, DemoEmotions::kCatPack);
        QVERIFY(panel->packItems()->isEmpty());

        // Closing the pack clears the browsed pack, which takes the panel back to the list of
        // packs.
        panel->closeMyPack();
        QVERIFY(!panel->browsingPack());
    }

    void aPackStickerWithAnEmptyThumbnailSendsItsFile() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        runTask(panel->openMyPack(packOf(DemoEmotions::kCheerPack)));
        // The fourth cheer sticker has an empty thumbnail in the demo data, so the entry has no
        // url and sends its file path instead.
        const StickerEntry entry = panel->packItems()->at(3);
        QVERIFY(!entry.url);
        QCOMPARE(entry.emotion, QStringLiteral("/demo/emj/cheer-4.png"));
    }

    // --- The store -------------------------------------------------------------------

    void searchTrimsSpacesAndTabsOnly_data() {
        // The expected query is the percent-encoded keyword parameter after trimming; an empty
        // QByteArray means no query is sent at all.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("blanks only") << " \t " << QByteArray();
        QTest::newRow("word") << " \t猫咪 " << QByteArray("keyword=%E7%8C%AB%E5%92%AA");
        // Only spaces and tabs are trimmed, so the trailing line break stays and is sent as %0A.
        QTest::newRow("line break kept") << "猫\n" << QByteArray("keyword=%E7%8C%AB%0A");
    }
    void searchTrimsSpacesAndTabsOnly() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, query);
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        panel->setKeyword(typed);
        runTask(panel->reloadStore());
        // The request sent carries the trimmed keyword, while keyword() still returns the text
        // exactly as typed.
        QCOMPARE(f.http.requests(kStoreList).last().query, query);
        QCOMPARE(panel->keyword(), typed);
    }

    void storeListsAndFailsSilently() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        runTask(panel->reloadStore());
        // The demo store has four packs, and the first is already installed for the demo user.
        QCOMPARE(panel->storePacks()->count(), 4);
        QVERIFY(panel->storePacks()->packs().first().installed);
        // A refusal on the second storeList call clears the list instead of keeping the previous
        // packs.
        f.http.replyNth(kStoreList, 2, Reply::failure(QStringLiteral("忙")));
        runTask(panel->reloadStore());
        QVERIFY(panel->storePacks()->isEmpty());
    }

    void detailReplacesTheTappedPack() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        // Holding back the detail for 300 ms makes the state between opening and the reply
        // observable.
        f.http.delayNth(kPackDetail, 1, 300);
        auto opening = panel->openStoreDetail(packOf(DemoEmotions::kCatPack));
        // Shown at once with the card's pack.
        QCOMPARE(panel->storeDetail()->name, QStringLiteral("卡片上的名字"));
        runTask(std::move(opening));
        // Once the reply lands, the server's name replaces the card's name.
        QCOMPARE(panel->storeDetail()->name, QStringLiteral("猫咪表情"));
        QCOMPARE(panel->storeItems()->count(), 6);
        QVERIFY(!panel->storeInstalled());

        // A detail without a pack keeps the tapped one; a failed one changes nothing.
        panel->closeStoreDetail();
        // Closing the detail also empties its sticker grid.
        QVERIFY(panel->storeItems()->isEmpty());
        // The second detail reply carries only "installed" and no pack fields.
        f.http.replyNth(kPackDetail, 2, Reply::success(QJsonObject{{"installed", 1}}));
        runTask(panel->openStoreDetail(packOf(DemoEmotions::kCheerPack, QStringLiteral("原名"))));
        QCOMPARE(panel->storeDetail()->name, QStringLiteral("原名"));
        QVERIFY(panel->storeInstalled());
        // The third detail call fails; the newly tapped card is shown, and storeInstalled keeps
        // the value the previous detail left.
        f.http.failNth(kPackDetail, 3, 500);
        runTask(panel->openStoreDetail(packOf(DemoEmotions::kBearPack, QStringLiteral("又一个"))));
        QCOMPARE(panel->storeDetail()->name, QStringLiteral("又一个"));
        QVERIFY(panel->storeInstalled());
    }

    void installAndRemovalReloadBothLists() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        runTask(panel->openStoreDetail(packOf(DemoEmotions::kCatPack)));
        QVERIFY(!panel->storeInstalled());
        f.http.clearRequests();
        QSignalSpy busy(panel.get(), &EmojiPanelState::busyIdChanged);
        // toggleInstall marks the pack busy at once, before its task runs.
        auto install = panel->toggleInstall(*panel->storeDetail());
        QCOMPARE(panel->busyId(), std::optional<qint64>(DemoEmotions::kCatPack));
        runTask(std::move(install));
        // Two signals: one when the busy id is set and one when it is cleared.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!panel->busyId());
        QVERIFY(panel->storeInstalled());
        // The recorded order is the install first, then the store reload, then the mine reload
        // with the favourites before the packs.
        QCOMPARE(f.paths(), (QStringList{"/emj/install.zorq_x", "/emj/storeList.zorq_x",
                                         "/collect/emotionList.zorq_x", "/emj/myPacks.zorq_x"}));
        QVERIFY(f.world->emotions().installedPacks(demoUid()).contains(DemoEmotions::kCatPack));
        QCOMPARE(idsOf(panel->myPacks()),
                 (QList<qint64>{DemoEmotions::kBearPack, DemoEmotions::kCatPack}));
        // The store list was reloaded, so the cat pack's card now shows as installed too.
        QVERIFY(panel->storePacks()->find(DemoEmotions::kCatPack)->installed);

        // The same call on an installed pack uninstalls it, and both lists drop the pack again.
        runTask(panel->toggleInstall(*panel->storeDetail()));
        QVERIFY(!panel->storeInstalled());
        QCOMPARE(idsOf(panel->myPacks()), QList<qint64>{DemoEmotions::kBearPack});
        QCOMPARE(f.http.callCount(kUninstall), 1);
    }

    void theChoiceFollowsTheDetailNotTheCard() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        // The card says installed; the detail's answer says not.
        EmjPack card = packOf(DemoEmotions::kCatPack);
        card.installed = true;
        // The detail reply for the cat pack says not installed, which overrides the card's
        // installed flag.
        runTask(panel->openStoreDetail(card));
        QVERIFY(!panel->storeInstalled());
        // The card passed here still claims installed, yet the install path runs because the
        // choice follows storeInstalled().
        runTask(panel->toggleInstall(card));
        QCOMPARE(f.http.callCount(kInstall), 1);
        QCOMPARE(f.http.callCount(kUninstall), 0);
    }

    void aFailedInstallLogsAndChangesNothingElse() {
        std::unique_ptr<EmojiPanelState> panel(m_store->makePanel(nullptr));
        runTask(panel->openStoreDetail(packOf(DemoEmotions::kCatPack)));
        // Clearing here leaves f.paths() with only the toggle's own traffic.
        f.http.clearRequests();
        f.http.replyNth(kInstall, 1, Reply::failure(QStringLiteral("表情包已下架")));
        LogCapture log;
        runTask(panel->toggleInstall(*panel->storeDetail()));
        // The log line is the "[emj] install/uninstall " prefix followed by the server's message.
        QVERIFY(log.contains(QStringLiteral("[emj] install/uninstall 表情包已下架")));
        QVERIFY(!panel->storeInstalled());
        QVERIFY(!panel->busyId());
        // After a failed install, neither list is reloaded.
        QCOMPARE(f.paths(), QStringList{"/emj/install.zorq_x"});
    }

    void nothingIsWrittenOnceThePanelIsGone() {
        // A raw pointer, so the panel can be deleted while its two delayed reloads are still
        // pending.
        auto* panel = m_store->makePanel(nullptr);
        f.http.delayNth(kCollects, 1, 300);
        f.http.delayNth(kStoreList, 1, 300);
        auto mine = panel->reloadMine();
        auto store = panel->reloadStore();
        delete panel;
        // runTask returns an outcome; both tasks must still finish, and without error, after their
        // panel is gone.
        const auto a = runTask(std::move(mine));
        const auto b = runTask(std::move(store));
        QVERIFY(a.finished && !a.error);
        QVERIFY(b.finished && !b.error);
    }

    // --- Favourites ------------------------------------------------------------------

    void favouritesLoad() {
        std::unique_ptr<CollectListState> sheet(m_store->makeCollectList(nullptr));
        runTask(sheet->load());
        // These ids are the demo user's favourites, in server order.
        QCOMPARE(idsOf(sheet->items()), (QList<qint64>{51001, 51002, 51003}));
        QVERIFY(!sheet->error());
    }

    void aFailedLoadKeepsTheListAndShowsItsText() {
        std::unique_ptr<CollectListState> sheet(m_store->makeCollectList(nullptr));
        // The first msgList call is refused, and the refusal's text becomes the sheet's error.
        f.http.replyNth(kMsgList, 1, Reply::failure(QStringLiteral("服务器忙")));
        QSignalSpy error(sheet.get(), &CollectListState::errorChanged);
        runTask(sheet->load());
        QCOMPARE(sheet->error(), std::optional<QString>(QStringLiteral("服务器忙")));
        // errorChanged fires exactly once, for the one failed load.
        QCOMPARE(error.count(), 1);
        // The list is empty because nothing was loaded before; the failure adds no rows.
        QVERIFY(sheet->items()->isEmpty());
    }

    void anAcceptedDeleteRemovesEveryRowOfItsId() {
        // Two rows share id 1, which shows whether a delete removes one row or all rows with that
        // id.
        f.world->emotions().setFavourites(demoUid(),
                                          {QJsonObject{{"id", 1}, {"title", "a"}},
                                           QJsonObject{{"id", 2}, {"title", "b"}},
                                           QJsonObject{{"id", 1}, {"title", "a again"}}});
        std::unique_ptr<CollectListState> sheet(m_store->makeCollectList(nullptr));
        runTask(sheet->load());
        QCOMPARE(idsOf(sheet->items()), (QList<qint64>{1, 2, 1}));
        // The task's value is an optional<bool>, and true means the server accepted the delete.
        const auto outcome = runTask(sheet->deleteItem(1));
        QCOMPARE(outcome.value, std::optional<bool>(true));
        QCOMPARE(idsOf(sheet->items()), QList<qint64>{2});
        // The delete is sent as a form body naming the id.
        QCOMPARE(f.http.requests(kDeleteMsg).first().body, QByteArray("id=1"));
    }

    // A delete the server refused (or never answered) must not hide the
    // favourite: it is still there and would come back on the next load.
    void aRefusedDeleteKeepsTheRow_data() {
        // true scripts a refusal reply from the server; false scripts HTTP 502, so no answer is
        // read.
        QTest::addColumn<bool>("refusal");
        QTest::newRow("refused") << true;
        QTest::newRow("lost") << false;
    }
    void aRefusedDeleteKeepsTheRow() {
        QFETCH(bool, refusal);
        std::unique_ptr<CollectListState> sheet(m_store->makeCollectList(nullptr));
        runTask(sheet->load());
        if (refusal)
            f.http.replyNth(kDeleteMsg, 1, Reply::failure(QStringLiteral("不能删除")));
        else
            f.http.failNth(kDeleteMsg, 1, 502);
        const auto outcome = runTask(sheet->deleteItem(51002));
        // Both cases report false, and neither removes a row.
        QCOMPARE(outcome.value, std::optional<bool>(false));
        QCOMPARE(idsOf(sheet->items()), (QList<qint64>{51001, 51002, 51003}));
        // A failed delete does not set the sheet's error, which is left to failed loads.
        QVERIFY(!sheet->error());
    }

    void hostileFavouriteRowsAreSkipped() {
        // The rows are an object without an id, a bare number, and an object whose id is the
        // string "9" with a 5000-character title.
        QJsonArray rows{QJsonObject{{"title", "no id"}}, QJsonValue(5),
                        QJsonObject{{"id", "9"}, {"title", QString(5000, u'长')}}};
        // Here the rows come wrapped in a "data" object rather than as a plain array.
        f.http.replyNth(kMsgList, 1, Reply::success(QJsonObject{{"data", rows}}));
        std::unique_ptr<CollectListState> sheet(m_store->makeCollectList(nullptr));
        runTask(sheet->load());
        // Only the third row survives: the string id is read as 9, and the long title does not
        // reject it.
        QCOMPARE(idsOf(sheet->items()), QList<qint64>{9});
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because this Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(TestEmotionStore)
#include "test_emotion_store.moc"
