// The sticker operations against the local test server.
#include "network/api/api_stickers.h"
#include "util/api_error.h"
#include "support/catalogue_fixture.h"
#include "support/task_runner.h"

#include <QTest>

using namespace kivo;
using kivo::test::Call;
using kivo::test::call;
using kivo::test::runTask;

class TestAPIStickers : public QObject {
    Q_OBJECT

private:
    kivo::test::CatalogueFixture m_fixture;

    // Collects ids in list order, so comparisons also catch duplicates and ordering.
    QList<qint64> packIds(const QList<EmjPack>& packs) {
        QList<qint64> ids;
        for (const EmjPack& pack : packs)
            ids.append(pack.id);
        return ids;
    }

private Q_SLOTS:
    void init() { m_fixture.reset(); }

    // Each row pairs an operation with the single request line it must send.
    void requests_data() {
        QTest::addColumn<Call>("operation");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("favourites") << call([] { return APIService::emotionCollectList(); })
                                    << QByteArray("GET /myzorq/collect/emotionList.zorq_x");
        QTest::newRow("my packs") << call([] { return APIService::emjMyPacks(); })
                                  << QByteArray("GET /myzorq/emj/myPacks.zorq_x");
        // An empty keyword drops the query entirely.
        QTest::newRow("store, empty keyword")
            << call([] { return APIService::emjStoreList(QString()); })
            << QByteArray("GET /myzorq/emj/storeList.zorq_x");
        // A single blank is not dropped: only an empty keyword omits the parameter, and the blank
        // is sent as keyword=%20.
        QTest::newRow("store, one blank")
            << call([] { return APIService::emjStoreList(" "); })
            << QByteArray("GET /myzorq/emj/storeList.zorq_x?keyword=%20");
        // The keyword is sent untrimmed, with spaces as %20 and the plus as %2B.
        QTest::newRow("store, untrimmed keyword")
            << call([] { return APIService::emjStoreList(" 猫+狗 "); })
            << QByteArray("GET /myzorq/emj/storeList.zorq_x?keyword=%20%E7%8C%AB%2B%E7%8B%97%20");
        QTest::newRow("pack detail") << call([] { return APIService::emjPackDetail(12); })
                                     << QByteArray("GET /myzorq/emj/packDetail.zorq_x?packId=12");
        QTest::newRow("pack items") << call([] { return APIService::emjPackItems(12); })
                                    << QByteArray("GET /myzorq/emj/packItems.zorq_x?packId=12");
        // Installing and uninstalling are GET requests carrying packId in the query, not POSTs.
        QTest::newRow("install is a GET") << call([] { return APIService::emjInstall(12); })
                                          << QByteArray("GET /myzorq/emj/install.zorq_x?packId=12");
        QTest::newRow("uninstall is a GET")
            << call([] { return APIService::emjUninstall(12); })
            << QByteArray("GET /myzorq/emj/uninstall.zorq_x?packId=12");
    }

    // One GET each, and no second try after a failure.
    void requests() {
        QFETCH(Call, operation);
        QFETCH(QByteArray, expected);
        QVERIFY(runTask(operation()).value);
        QCOMPARE(m_fixture.sent(), QList<QByteArray>{expected});

        // Clears the recorded requests, so the failing run below is judged on its own requests
        // alone.
        m_fixture.server.clearRequests();
        // mid(4) drops "GET " and splitting at '?' removes the query, e.g. "GET
        // /myzorq/emj/install.zorq_x?packId=12" gives "/myzorq/emj/install.zorq_x", whose first
        // request is then made to fail with 500.
        const QString path = QString::fromLatin1(expected.mid(4).split('?').first());
        m_fixture.server.failNth(path, 1, 500);
        const auto failed = runTask(operation());
        QCOMPARE(kivo::test::apiErrorText(failed), QStringLiteral("HTTP 500"));
        // Still exactly the one expected line, so the failed call made no second request.
        QCOMPARE(m_fixture.sent(), QList<QByteArray>{expected});
    }

    // When both "list" and "data" are present, the "data" array is read. In it, the bare number 3
    // is skipped and the row {"id":4} has no URL, leaving only /d.gif.
    void favouritesPreferData() {
        m_fixture.answerData(QStringLiteral("/collect/emotionList.zorq_x"),
                             "{\"list\":[{\"id\":1,\"url\":\"/l.gif\"}],"
                             "\"data\":[{\"id\":2,\"url\":\"/d.gif\"},3,{\"id\":4}]}");
        const auto outcome = runTask(APIService::emotionCollectList());
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 1); // the row without a URL gives none
        QCOMPARE(outcome.value->first().url, QStringLiteral("/d.gif"));

        // With only an "items" key the rows are read from there, including width.
        m_fixture.answerData(QStringLiteral("/collect/emotionList.zorq_x"),
                             "{\"items\":[{\"id\":5,\"url\":\"/i.gif\",\"width\":10}]}");
        const auto items = runTask(APIService::emotionCollectList());
        QVERIFY(items.value);
        QCOMPARE(items.value->size(), 1);
        QCOMPARE(items.value->first().width, 10);
    }

    // The same rows are served bare to my packs and under "list" to the store. The pack
    // {"packId":5} takes its id from packId, and the pack with id 0 is left out of both.
    void packLists() {
        const QByteArray rows =
            "[{\"id\":3,\"name\":\"猫\"},{\"packId\":5},{\"id\":3,\"name\":\"又一个\"},{\"id\":0}]";
        m_fixture.answerData(QStringLiteral("/emj/myPacks.zorq_x"), rows);
        m_fixture.answerData(QStringLiteral("/emj/storeList.zorq_x"), "{\"list\":" + rows + '}');
        const auto mine = runTask(APIService::emjMyPacks());
        QVERIFY(mine.value);
        // My packs drops the repeated id 3 and keeps its first occurrence, which is why the name
        // stays the first one.
        QCOMPARE(packIds(*mine.value), (QList<qint64>{3, 5}));
        QCOMPARE(mine.value->first().name, QStringLiteral("猫"));
        const auto store = runTask(APIService::emjStoreList(QStringLiteral("猫")));
        QVERIFY(store.value);
        // The store list keeps the duplicate 3 and only drops id 0.
        QCOMPARE(packIds(*store.value), (QList<qint64>{3, 5, 3}));
    }

    // Each row gives the answer's data, the expected pack id, the number of items and the
    // installed flag.
    void packDetail_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("packId"); // 0: no pack
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("installed");

        // A top-level installed flag, given as a Boolean or a number, overrides the pack's own
        // flag: here false beats the pack's true.
        QTest::newRow("installed flag wins")
            << QByteArray(
                   "{\"pack\":{\"id\":7,\"installed\":true},\"installed\":false,"
                   "\"items\":[{\"id\":1,\"url\":\"/1.gif\"},{\"id\":2,\"url\":\"/2.gif\"}]}")
            << qint64(7) << 2 << false;
        // The number 1 counts as installed.
        QTest::newRow("installed as 1")
            << QByteArray("{\"pack\":{\"id\":7},\"installed\":1}") << qint64(7) << 0 << true;
        // With no top-level flag, the pack's own installed value is used.
        QTest::newRow("pack's own flag")
            << QByteArray("{\"pack\":{\"id\":7,\"installed\":1}}") << qint64(7) << 0 << true;
        // A top-level text value is ignored, so the pack's own true stands.
        QTest::newRow("installed as text is no flag")
            << QByteArray("{\"pack\":{\"id\":7,\"installed\":true},\"installed\":\"no\"}")
            << qint64(7) << 0 << true;
        // With no pack, items can still be read from an object that holds them under "list".
        QTest::newRow("no pack") << QByteArray("{\"items\":{\"list\":[{\"id\":1,\"url\":\"/a\"}]}}")
                                 << qint64(0) << 1 << false;
        QTest::newRow("nested data is not looked into")
            << QByteArray("{\"data\":{\"pack\":{\"id\":7},\"installed\":true}}") << qint64(0) << 0
            << false;
        // An array answer still yields a value, with no pack, no items and not installed.
        QTest::newRow("array answer") << QByteArray("[{\"id\":1}]") << qint64(0) << 0 << false;
    }

    void packDetail() {
        QFETCH(QByteArray, data);
        QFETCH(qint64, packId);
        QFETCH(int, items);
        QFETCH(bool, installed);
        m_fixture.answerData(QStringLiteral("/emj/packDetail.zorq_x"), data);
        // Always asks for pack 7; the expected pack id comes only from the served data.
        const auto outcome = runTask(APIService::emjPackDetail(7));
        QVERIFY(outcome.value);
        // An absent pack is compared as id 0.
        QCOMPARE(outcome.value->pack ? outcome.value->pack->id : 0, packId);
        QCOMPARE(outcome.value->items.size(), items);
        QCOMPARE(outcome.value->installed, installed);
    }

    // Items take fileURL from "file_url", and the row without a file is dropped, leaving one item.
    void packItems() {
        m_fixture.answerData(QStringLiteral("/emj/packItems.zorq_x"),
                             "{\"items\":[{\"id\":1,\"file_url\":\"/a.gif\",\"packId\":7},"
                             "{\"id\":2,\"name\":\"no file\"}]}");
        const auto outcome = runTask(APIService::emjPackItems(7));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 1);
        QCOMPARE(outcome.value->first().fileURL, QStringLiteral("/a.gif"));
    }
};

QTEST_GUILESS_MAIN(TestAPIStickers)
#include "test_api_stickers.moc"
