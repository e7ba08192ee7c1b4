// Message extras and chat opening: translation, burn acknowledgement,
// locations, starting a call, opening a contact's chat, mentions.

#include "fakezorq/fake_translate.h"
#include "services/calls/call_controller.h"
#include "services/translation/translate_service.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// Dereferences the parsed message, so every object passed here has to parse.
ChatMessage message(const QJsonObject& object) {
    return *ChatMessage::from(object);
}

// Builds a one-to-one row. Without a bizid, the peer has to be found by the row's name, as the
// startCall rows exercise.
QJsonObject oneToOne(qint64 id, const QString& name, std::optional<qint64> bizid) {
    QJsonObject o{{"chatlinkid", id}, {"name", name}, {"chatmode", 1}, {"sendtime", "2024-01-01"}};
    if (bizid) o.insert(QStringLiteral("bizid"), *bizid);
    return o;
}

} // namespace

// Registered so that Reply can be used as a QTest data column.
Q_DECLARE_METATYPE(fakezorq::Reply)

class TestAppStateExtras : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Kept by the test class because the options hold only a raw pointer; it has to outlive any
    // store built in signedIn.
    std::unique_ptr<TranslateService> m_translator;

    std::unique_ptr<AppState> signedIn() {
        AppStateOptions options = f.options();
        // Shortened so that the burn-acknowledgement waits finish quickly; the default is checked
        // on its own.
        options.timings.burnAckDelay = std::chrono::milliseconds(20);
        m_translator = std::make_unique<TranslateService>(f.http.baseUrl());
        options.translator = m_translator.get();
        auto store = std::make_unique<AppState>(options);
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        return store;
    }

    static bool open(AppState& store, qint64 chat) {
        store.selectSession(*store.sessions()->find(chat));
        return QTest::qWaitFor([&] { return store.selectedSessionIDValue() == chat; }, 5000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void theBurnAcknowledgementWaitsItsDefaultTime() {
        QCOMPARE(AppStateTimings{}.burnAckDelay, std::chrono::milliseconds(450));
    }

    // A translation is stored under "mid-" followed by the message's mid, and translationsChanged
    // fires once. A message with empty text sends no request and adds nothing.
    void translationIsKeptUnderTheMessageId() {
        fakezorq::FakeTranslate translate(f.http);
        auto store = signedIn();
        QSignalSpy changed(store.get(), &AppState::translationsChanged);
        runTask(store->translateMessage(
            message({{"mid", 5}, {"uid", 10002}, {"ct", 1}, {"c", "hello"}, {"t", "x"}})));
        QCOMPARE(store->translations().value(QStringLiteral("mid-5")), QStringLiteral("译:hello"));
        QCOMPARE(changed.count(), 1);
        // An empty text asks nothing and changes nothing.
        const int asked =
            f.http.callCount(QString::fromLatin1(fakezorq::FakeTranslate::kTranslatePath));
        runTask(store->translateMessage(message({{"mid", 6}, {"ct", 1}, {"c", ""}, {"t", "x"}})));
        QCOMPARE(f.http.callCount(QString::fromLatin1(fakezorq::FakeTranslate::kTranslatePath)),
                 asked);
        QCOMPARE(store->translations().size(), 1);
    }

    // A 500 from the translation route sets errorMessage and stores no translation.
    void aFailedTranslationIsShown() {
        fakezorq::FakeTranslate translate(f.http);
        f.http.setReply(QString::fromLatin1(fakezorq::FakeTranslate::kTranslatePath),
                        Reply::raw(500, "down"));
        auto store = signedIn();
        runTask(store->translateMessage(
            message({{"mid", 5}, {"uid", 10002}, {"ct", 1}, {"c", "hello"}, {"t", "x"}})));
        QVERIFY(!store->errorMessage().isEmpty());
        QVERIFY(store->translations().isEmpty());
    }

    // Only a message from someone else, with burn 1 and a mid, is acknowledged. The own uid 10001,
    // burn 0 and a missing mid all send nothing. The same message is acknowledged again each time,
    // so the two calls give two requests.
    void burnMessagesOfOthersAreAcknowledgedEveryTime() {
        auto store = signedIn();
        const QString path = route("/chat/burnViewAck.zorq_x");
        const QJsonObject burn{{"mid", 77},
                               {"uid", 10002},
                               {"ct", 1},
                               {"c", "secret"},
                               {"t", "x"},
                               {"chatlinkid", 101},
                               {"operbizdata", R"({"burn": 1})"}};
        QJsonObject own = burn;
        own.insert(QStringLiteral("uid"), 10001);
        own.insert(QStringLiteral("mid"), 78);
        QJsonObject plain = burn;
        plain.insert(QStringLiteral("operbizdata"), R"({"burn":0})");
        QJsonObject noMid = burn;
        noMid.remove(QStringLiteral("mid"));

        store->ackBurnIfNeeded(message(own));
        store->ackBurnIfNeeded(message(plain));
        store->ackBurnIfNeeded(message(noMid));
        // No chat is open: the message's own chat is named.
        store->ackBurnIfNeeded(message(burn));
        store->ackBurnIfNeeded(message(burn));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(path), 2, 3000);
        for (const auto& request : f.http.requests(path))
            QCOMPARE(request.body, QByteArray("chatlinkid=101&mid=77"));

        // With a chat open, that chat is named.
        QVERIFY(open(*store, 103));
        store->ackBurnIfNeeded(message(burn));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(path), 3, 3000);
        QCOMPARE(f.http.requests(path).last().body, QByteArray("chatlinkid=103&mid=77"));
    }

    // With no chat open, nothing is uploaded. Once 101 is open, the multipart body carries the
    // chat, the coordinates, the address and a map.png image part. The burn part is added only
    // while burn-after-read is on, and a refusal's text becomes errorMessage.
    void staticLocationIsUploadedWithItsFields() {
        auto store = signedIn();
        const QString path = route("/chat/location.zorq_x");
        runTask(store->sendStaticLocation(39.9, 116.4, QStringLiteral("北京"), "PNG"));
        QCOMPARE(f.http.callCount(path), 0); // no chat open

        QVERIFY(open(*store, 101));
        store->setBurnAfterReadEnabled(true);
        runTask(store->sendStaticLocation(39.9, 116.4, QStringLiteral("北京"), "PNGDATA"));
        QCOMPARE(f.http.callCount(path), 1);
        const QByteArray body = f.http.requests(path).first().body;
        for (const QByteArray& part :
             {QByteArray("name=\"chatlinkid\"\r\n\r\n101\r\n"),
              QByteArray("name=\"lat\"\r\n\r\n39.9\r\n"),
              QByteArray("name=\"lng\"\r\n\r\n116.4\r\n"),
              QByteArray("name=\"address\"\r\n\r\n") + QStringLiteral("北京").toUtf8(),
              QByteArray("name=\"burn\"\r\n\r\n1\r\n"),
              QByteArray("name=\"uploadFile\"; filename=\"map.png\""), QByteArray("image/png"),
              QByteArray("\r\n\r\nPNGDATA\r\n")})
            QVERIFY2(body.contains(part), part.constData());
        QVERIFY(!store->isUploading());
        QVERIFY(store->errorMessage().isEmpty());

        store->setBurnAfterReadEnabled(false);
        runTask(store->sendStaticLocation(1, 2, QString(), "P"));
        QVERIFY(!f.http.requests(path).last().body.contains("name=\"burn\""));

        f.http.setReply(path, Reply::failure(QStringLiteral("位置发送失败")));
        runTask(store->sendStaticLocation(1, 2, QString(), "P"));
        QCOMPARE(store->errorMessage(), QStringLiteral("位置发送失败"));
    }

    // With no chat open, no sharing session is kept. Starting keeps the id from the reply (7001),
    // and joining switches to the joined id. A failed join keeps 8123 and shows the server text.
    void liveLocationRemembersTheSharingSession() {
        auto store = signedIn();
        runTask(store->startLiveLocation(1, 2));
        QCOMPARE(store->liveLocationSessionId(), std::nullopt); // no chat open
        QVERIFY(open(*store, 101));
        QSignalSpy changed(store.get(), &AppState::liveLocationSessionIdChanged);
        runTask(store->startLiveLocation(39.9, 116.4));
        QCOMPARE(store->liveLocationSessionId(), std::optional<qint64>(7001));
        QCOMPARE(f.http.requests(route("/chat/shareLocation/start.zorq_x")).first().body,
                 QByteArray("chatlinkid=101&lat=39.9&lng=116.4"));
        runTask(store->joinLiveLocation(8123, 30, 120));
        QCOMPARE(store->liveLocationSessionId(), std::optional<qint64>(8123));
        QCOMPARE(changed.count(), 2);

        for (const char* path : {"/chat/shareLocation/join.zorq_x", "/chat/shareLocation/join"})
            f.http.setReply(route(path), Reply::failure(QStringLiteral("共享已结束")));
        runTask(store->joinLiveLocation(9000, 30, 120));
        QCOMPARE(store->errorMessage(), QStringLiteral("共享已结束"));
        QCOMPARE(store->liveLocationSessionId(), std::optional<qint64>(8123));
    }

    // A peer of 0 marks a row where the call must be refused with the given error.
    void startCall_data() {
        QTest::addColumn<QJsonArray>("friends");
        QTest::addColumn<QJsonObject>("chat");
        QTest::addColumn<qint64>("peer"); // 0: no call
        QTest::addColumn<QString>("error");
        const QJsonObject lilei{{"uid", 10002}, {"nick", "李雷"}};
        const QJsonObject otherLilei{{"uid", 10009}, {"nick", "李雷"}};
        const QJsonObject remarked{{"uid", 10007}, {"nick", "x"}, {"remarkname", "老王"}};
        QTest::newRow("peer id") << QJsonArray{lilei} << oneToOne(501, "李雷", 10002)
                                 << qint64(10002) << QString();
        QTest::newRow("by the friend's name")
            << QJsonArray{lilei, remarked} << oneToOne(501, "老王", {}) << qint64(10007)
            << QString();
        QTest::newRow("no friend of that name")
            << QJsonArray{lilei} << oneToOne(501, "韩梅梅", {}) << qint64(0)
            << QStringLiteral("无法获取对方用户，请稍后重试");
        // Two friends share the title: calling the first could ring the
        // wrong person.
        QTest::newRow("two friends of that name")
            << QJsonArray{lilei, otherLilei} << oneToOne(501, "李雷", {}) << qint64(0)
            << QStringLiteral("无法获取对方用户，请稍后重试");
        QJsonObject group = oneToOne(502, "群", 20001);
        group.insert(QStringLiteral("chatmode"), 2);
        QTest::newRow("group") << QJsonArray{lilei} << group << qint64(0)
                               << QStringLiteral("仅支持私聊发起通话");
    }

    // The list and mail-list replies are set before login and the contact refresh, so the chat and
    // friends the row describes are the ones loaded. The tab moves from friends to chat only when
    // a call starts.
    void startCall() {
        QFETCH(QJsonArray, friends);
        QFETCH(QJsonObject, chat);
        QFETCH(qint64, peer);
        QFETCH(QString, error);
        f.http.setReply(route("/chat/list"), Reply::success(QJsonArray{chat}));
        f.http.setReply(route("/chat/mailList"), Reply::success(QJsonObject{{"fd", friends}}));
        auto store = signedIn();
        runTask(store->refreshContacts(true));
        QVERIFY(open(*store, chat.value(QStringLiteral("chatlinkid")).toInteger()));
        store->setSelectedTab(AppState::Tab::friends);
        store->startCall(CallType::video);
        QCOMPARE(store->errorMessage(), error);
        QCOMPARE(store->calls()->isPresented(), peer != 0);
        QCOMPARE(store->selectedTab(), peer != 0 ? AppState::Tab::chat : AppState::Tab::friends);
        if (peer == 0) return;
        QCOMPARE(store->calls()->peer()->uid, peer);
        QCOMPARE(store->calls()->peer()->nick, chat.value(QStringLiteral("name")).toString());
        QCOMPARE(store->calls()->callType(), CallType::video);
        // A started call sends an 800 frame.
        QTRY_VERIFY_WITH_TIMEOUT(f.sentCodes().contains(800), 3000);
    }

    void callingWithNoChatOpenIsRefused() {
        auto store = signedIn();
        store->startCall(CallType::audio);
        QCOMPARE(store->errorMessage(), QStringLiteral("仅支持私聊发起通话"));
        QVERIFY(!store->calls()->isPresented());
    }

    // openFriendChat switches to the chat tab at once, activates the chat with touid, reloads the
    // list once and selects 101. openGroupChat activates with groupid and selects 102.
    void openingAFriendsChatActivatesThenOpensIt() {
        auto store = signedIn();
        store->setSelectedTab(AppState::Tab::friends);
        Friend lilei;
        lilei.uid = 10002;
        const int loads = f.http.callCount(route("/chat/list"));
        store->openFriendChat(lilei);
        QCOMPARE(store->selectedTab(), AppState::Tab::chat);
        QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), 101, 5000);
        QCOMPARE(f.http.requests(route("/chat/actChat")).first().query, QByteArray("touid=10002"));
        QCOMPARE(f.http.callCount(route("/chat/list")), loads + 1);

        GroupItem team;
        team.groupid = 20001;
        store->openGroupChat(team);
        QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), 102, 5000);
        QCOMPARE(f.http.requests(route("/chat/actChat")).last().query, QByteArray("groupid=20001"));
    }

    // Both a refusal and a success reply with no row leave the store to open the row already
    // listed.
    void aFailedActivationStillOpensTheListedChat_data() {
        QTest::addColumn<Reply>("answer");
        QTest::newRow("refused") << Reply::failure(QStringLiteral("忙"));
        QTest::newRow("no row") << Reply::success();
    }

    // Even when activation fails, the listed chat opens with no error and no extra list load.
    void aFailedActivationStillOpensTheListedChat() {
        QFETCH(Reply, answer);
        auto store = signedIn();
        f.http.setReply(route("/chat/actChat"), answer);
        const int loads = f.http.callCount(route("/chat/list"));
        Friend lilei;
        lilei.uid = 10002;
        store->openFriendChat(lilei);
        QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), 101, 5000);
        QVERIFY(store->errorMessage().isEmpty());
        QCOMPARE(f.http.callCount(route("/chat/list")), loads);

        // A group id that equals no group row opens nothing.
        GroupItem unknown;
        // This group id matches no group row. Activation is still asked for, making two actChat
        // calls, and the selection stays on 101 for the 200 ms watched.
        unknown.groupid = 10002;
        store->openGroupChat(unknown);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(route("/chat/actChat")), 2, 3000);
        QVERIFY(!QTest::qWaitFor([&] { return store->selectedSessionIDValue() != 101; }, 200));
    }

    // A uid that is already pending is not added again, so two of the three calls change the list
    // and fire the signal.
    void aMentionIsAddedOnce() {
        auto store = signedIn();
        QSignalSpy changed(store.get(), &AppState::pendingAtUidsChanged);
        store->addAtUser({10002, QStringLiteral("李雷"), std::nullopt});
        store->addAtUser({10002, QStringLiteral("李雷"), std::nullopt});
        store->addAtUser({10003, QStringLiteral("韩梅梅"), std::nullopt});
        QCOMPARE(store->pendingAtUids(), (QList<qint64>{10002, 10003}));
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_MAIN(TestAppStateExtras)
#include "test_app_state_extras.moc"
