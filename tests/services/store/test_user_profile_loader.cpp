// The loading behind the profile sheet: the profile first, the moments page
// and the channel card side by side, the videos after both; the three
// channel flags; one thumbnail per moment and per video; a failure at each
// step; and a loader that goes away in the middle.

#include "services/store/account_store.h"
#include "services/store/user_profile_loader.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// Wraps an API path into the fake server's route, e.g. "/user/info" becomes
// "/myzorq/user/info.zorq_x".
QString profileRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}

const QString kInfo = profileRoute("/user/info");
const QString kMoments = profileRoute("/moments/userFeed");
const QString kCard = profileRoute("/channels/userProfile");
const QString kVideos = profileRoute("/channels/userVideos");

// Keeps only the four profile-related paths, in request order, so other traffic the fixture
// records is not counted. Prefix matching lets the ".zorq_x" suffix through.
QStringList pathsOf(const QStringList& all) {
    QStringList out;
    for (const QString& path : all)
        if (path.startsWith(u"/user/info") || path.startsWith(u"/moments/userFeed") ||
            path.startsWith(u"/channels/user"))
            out << path;
    return out;
}

} // namespace

class TestUserProfileLoader : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Each loader targets uid with the fallback name "韩" and no further fields, and is given the
    // signed-in user's uid.
    std::unique_ptr<UserProfileLoader> loaderFor(AppState& store, qint64 uid) {
        return std::make_unique<UserProfileLoader>(UserDetailTarget{uid, QStringLiteral("韩"), {}},
                                                   store.account()->currentUid());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Only the moments request is delayed, by 1500 ms, so the timings tell the orders apart. The
    // card must start within 1000 ms of moments, showing the two run side by side. Videos must
    // start at least 1400 ms after moments, showing they wait for both.
    void profileThenMomentsBesideTheCardThenVideos() {
        auto store = f.signedIn();
        f.http.clearRequests();
        // Sequential requests would be a second and a half apart.
        f.http.delayNth(kMoments, 1, 1500);
        QElapsedTimer clock;
        clock.start();
        QHash<QString, qint64> at;
        QObject context;
        // context owns the connection, so it is dropped when the test returns and the lambda
        // cannot outlive clock or at.
        connect(&f.http, &fakezorq::FakeZorq::requestReceived, &context,
                [&](const fakezorq::RecordedRequest& r) {
                    at.insert(QString::fromUtf8(r.path), clock.elapsed());
                });
        auto loader = loaderFor(*store, fakezorq::DemoFeeds::kCreatorUid);
        QVERIFY(loader->loading());
        runTask(loader->load());
        QCOMPARE(pathsOf(f.paths()).first(), QStringLiteral("/user/info.zorq_x"));
        QCOMPARE(pathsOf(f.paths()).last(), QStringLiteral("/channels/userVideos.zorq_x"));
        QCOMPARE(pathsOf(f.paths()).size(), 4);
        QVERIFY(at.value(kCard) - at.value(kMoments) < 1000);
        QVERIFY(at.value(kVideos) - at.value(kMoments) >= 1400);
        // Both paged requests ask for four items; moments are keyed by uid, videos by targetUid.
        QCOMPARE(f.http.requests(kMoments).first().query, QByteArray("pageSize=4&uid=10003"));
        QCOMPARE(f.http.requests(kVideos).first().query, QByteArray("pageSize=4&targetUid=10003"));
        QVERIFY(!loader->loading());
        QVERIFY(loader->showChannels());
        QCOMPARE(loader->channelThumbs().size(), 4);
        QCOMPARE(loader->tip(), std::nullopt);
        QCOMPARE(loader->profile().displayNick(), QStringLiteral("韩梅梅"));
    }

    // Each row gives the card's three fields as raw JSON. Only the first row, with true, 1 and
    // "1", shows the row. A canView of 2, a showOnProfile of "true", or a missing showOnProfile
    // each hide it.
    void theChannelRowNeedsAllThreeFlags_data() {
        QTest::addColumn<QJsonValue>("hasChannel");
        QTest::addColumn<QJsonValue>("canView");
        QTest::addColumn<QJsonValue>("showOnProfile");
        QTest::addColumn<bool>("shown");
        QTest::newRow("true, 1, \"1\"")
            << QJsonValue(true) << QJsonValue(1) << QJsonValue("1") << true;
        QTest::newRow("no channel") << QJsonValue(false) << QJsonValue(1) << QJsonValue(1) << false;
        QTest::newRow("may not view")
            << QJsonValue(true) << QJsonValue(2) << QJsonValue(true) << false;
        QTest::newRow("\"true\" is no flag")
            << QJsonValue(true) << QJsonValue(true) << QJsonValue("true") << false;
        QTest::newRow("missing") << QJsonValue(true) << QJsonValue(true)
                                 << QJsonValue(QJsonValue::Undefined) << false;
    }

    void theChannelRowNeedsAllThreeFlags() {
        QFETCH(QJsonValue, hasChannel);
        QFETCH(QJsonValue, canView);
        QFETCH(QJsonValue, showOnProfile);
        QFETCH(bool, shown);
        auto store = f.signedIn();
        QJsonObject card{{"hasChannel", hasChannel}, {"canView", canView}};
        // Undefined stands for a missing key, so the key is left out of the object rather than
        // inserted.
        if (!showOnProfile.isUndefined())
            card.insert(QStringLiteral("showOnProfile"), showOnProfile);
        f.http.setReply(kCard, Reply::success(card));
        auto loader = loaderFor(*store, 10002);
        runTask(loader->load());
        QCOMPARE(loader->showChannels(), shown);
        // Videos are requested only when the row shows. A hidden row is not an error, so no tip is
        // set.
        QCOMPARE(f.http.callCount(kVideos), shown ? 1 : 0);
        QCOMPARE(loader->tip(), std::nullopt);
    }

    // Moment 1 gives only its first image, moment 2 falls back to its cover, moment 3 has neither
    // and is skipped, and an absolute URL is kept as is. Relative paths resolve against the
    // kivo.resTarget setting, with or without a leading slash. A video uses its cover, else its
    // video URL, else nothing.
    void oneThumbnailPerMomentAndPerVideo() {
        auto store = f.signedIn();
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"),
                               QStringLiteral("https://res.test/"));
        f.http.setReply(
            kMoments,
            feedPage({QJsonObject{{"id", 1}, {"images", QJsonArray{"/a.jpg", "/b.jpg"}}},
                      QJsonObject{{"id", 2}, {"coverUrl", "c.jpg"}}, QJsonObject{{"id", 3}},
                      QJsonObject{{"id", 4}, {"images", QJsonArray{"https://x.test/d.png"}}}}));
        f.http.setReply(
            kVideos,
            feedPage({QJsonObject{{"id", 1}, {"coverUrl", "/v1.jpg"}, {"videoUrl", "/v1.mp4"}},
                      QJsonObject{{"id", 2}, {"videoUrl", "/v2.mp4"}}, QJsonObject{{"id", 3}}}));
        auto loader = loaderFor(*store, 10002);
        runTask(loader->load());
        QCOMPARE(loader->momentThumbs(),
                 (QList<QUrl>{QUrl("https://res.test/a.jpg"), QUrl("https://res.test/c.jpg"),
                              QUrl("https://x.test/d.png")}));
        QCOMPARE(loader->channelThumbs(),
                 (QList<QUrl>{QUrl("https://res.test/v1.jpg"), QUrl("https://res.test/v2.mp4")}));
    }

    // Each row names the failing route and what must survive. A profile failure leaves no info. A
    // moments or card failure leaves channels hidden. A videos failure keeps the two moments set
    // below but shows no channel thumbnails.
    void aFailureAtEachStepStopsWithItsText_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("hasInfo");
        QTest::addColumn<bool>("showsChannels");
        QTest::addColumn<int>("momentThumbs");
        QTest::newRow("profile") << kInfo << false << false << 0;
        QTest::newRow("moments") << kMoments << true << false << 0;
        QTest::newRow("channel card") << kCard << true << false << 0;
        QTest::newRow("videos") << kVideos << true << true << 2;
    }

    void aFailureAtEachStepStopsWithItsText() {
        QFETCH(QString, failing);
        QFETCH(bool, hasInfo);
        QFETCH(bool, showsChannels);
        QFETCH(int, momentThumbs);
        auto store = f.signedIn();
        f.http.setReply(kMoments, feedPage({QJsonObject{{"id", 1}, {"coverUrl", "/m1.jpg"}},
                                            QJsonObject{{"id", 2}, {"coverUrl", "/m2.jpg"}}}));
        // When moments is the failing route, this reply replaces the two-item page set just above.
        f.http.setReply(failing, Reply::failure(QStringLiteral("服务繁忙")));
        auto loader = loaderFor(*store, 10002);
        runTask(loader->load());
        QCOMPARE(loader->tip(), std::optional<QString>(QStringLiteral("服务繁忙")));
        QVERIFY(!loader->loading());
        QCOMPARE(!loader->profile().info.isEmpty(), hasInfo);
        QCOMPARE(loader->showChannels(), showsChannels);
        QCOMPARE(loader->momentThumbs().size(), momentThumbs);
        QVERIFY(loader->channelThumbs().isEmpty());
        // Without the profile the target's own name shows.
        if (!hasInfo) QCOMPARE(loader->profile().displayNick(), QStringLiteral("韩"));
        // The failure text goes only to the loader's tip, never to the account's shared error
        // message.
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // The profile answer is delayed by 300 ms, and the loader is destroyed after that request is
    // sent but before it is answered. Neither moments nor card may then be requested within 600
    // ms.
    void aLoaderGoneMidLoadEndsThere() {
        auto store = f.signedIn();
        f.http.delayNth(kInfo, 1, 300);
        auto loader = loaderFor(*store, 10002);
        QSignalSpy changed(loader.get(), &UserProfileLoader::changed);
        // The task is held past loader.reset(), so the stop must come from the loader going away.
        auto task = loader->load();
        // load() announces the loading state with one changed signal before any reply arrives.
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kInfo), 1, 3000);
        loader.reset();
        // qWaitFor returns false when the condition never held within the 600 ms.
        QVERIFY(!QTest::qWaitFor([&] { return f.http.callCount(kMoments) > 0; }, 600));
        QCOMPARE(f.http.callCount(kCard), 0);
    }
};

QTEST_MAIN(TestUserProfileLoader)
#include "test_user_profile_loader.moc"
