// Red packets, transfers, group relays and favourites from the store, end
// to end: each request as the server gets it and each failure text.

#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// Drives AppState's red packet, transfer, group relay and favourite actions against the fixture's
// fake HTTP server, then checks the query and body each request carried and the error text each
// failure left. Helpers build a ChatMessage from a content type and JSON payload, log in until the
// IM socket reports connected, and optionally open a chat. queries() gathers every recorded
// request to one path, in order, so a test can compare a whole sequence at once. Grab failures
// come back as an APIError on the task outcome. Transfer, relay and collect failures are reported
// through errorMessage() instead.
ChatMessage payloadMessage(qint64 ct, const QString& c, std::optional<qint64> chat = 555) {
    ChatMessage m;
    m.mid = 4242;
    m.ct = ct;
    m.c = c;
    m.chatlinkid = chat;
    m.uid = 10002;
    m.t = QStringLiteral("2024-06-01 10:00:00");
    return m;
}

// Builds the payload grabRedPacket accepts, with serial number RP-1. The default chat 555 differs
// from every chat the tests open, so a request carrying 555 shows that the message's own chat was
// used. Passing std::nullopt leaves the message with no chat at all.
ChatMessage redPacket(std::optional<qint64> chat = 555) {
    return payloadMessage(12, QStringLiteral(R"({"serialnumber":"RP-1","text":"恭喜发财"})"), chat);
}

} // namespace

class TestAppStateMoney : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Returns nullptr if the socket is not connected within 5 s, so each test can QVERIFY(store)
    // and fail cleanly instead of dereferencing a dead store later.
    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        // Dereferences the find() result directly, so the chat id must be in the list the fixture
        // serves at login. Selection is then polled until it shows the id, so later calls see that
        // chat as the open one.
        store->selectSession(*store->sessions()->find(chat));
        if (!QTest::qWaitFor([&] { return store->selectedSessionIDValue() == chat; }, 5000))
            return nullptr;
        return store;
    }

    QList<QByteArray> queries(const QString& path) const {
        QList<QByteArray> out;
        // Query and body are joined with no separator, so a request is matched the same way
        // whether its parameters were sent in the URL or in the body. Callers pass the path below
        // "/myzorq".
        for (const auto& request : f.http.requests(QStringLiteral("/myzorq") + path))
            out << request.query + request.body;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    // Resets the fixture before each test so recorded requests and canned replies from one test do
    // not leak into the next.
    void init() { f.reset(); }

    // With no chat open, the grab uses the message's own chat, 555. Once chat 101 is open, that
    // chat takes precedence over the message's, so the second request reads
    // "chatlinkid=101&serialnumber=RP-1".
    void grabUsesTheOpenChatElseTheMessagesOwn() {
        auto store = loggedIn();
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/redPacket/grabRedpacket.zorq_x"),
                        fakezorq::Reply::success(QJsonObject{{"amount", 188}}));
        // The amount 188 in the server's reply becomes the value of the outcome.
        auto outcome = runTask(store->grabRedPacket(redPacket()));
        QCOMPARE(outcome.value, std::optional<qint64>(188));
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), 101, 5000);
        outcome = runTask(store->grabRedPacket(redPacket()));
        QCOMPARE(queries(QStringLiteral("/redPacket/grabRedpacket.zorq_x")),
                 (QList<QByteArray>{"chatlinkid=555&serialnumber=RP-1",
                                    "chatlinkid=101&serialnumber=RP-1"}));
    }

    void grabRefusedReportsTheServersMessage() {
        auto store = openChat(101);
        QVERIFY(store);
        // The envelope reports failure with a message. The test expects that message to reach the
        // caller inside an APIError, and errorMessage() to stay empty, so the caller decides how
        // to show it.
        f.http.setReply(QStringLiteral("/myzorq/redPacket/grabRedpacket.zorq_x"),
                        fakezorq::Reply::envelope(false, 0, QStringLiteral("红包已被领完"),
                                                  QJsonObject{{"amount", 0}}));
        const auto outcome = runTask(store->grabRedPacket(redPacket()));
        QVERIFY(!outcome.value);
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("红包已被领完"));
        QVERIFY(store->errorMessage().isEmpty());
    }

    void grabWithoutPacketOrChat_data() {
        QTest::addColumn<bool>("packet");
        QTest::newRow("not a red packet") << false;
        QTest::newRow("no chat anywhere") << true;
    }

    // Both rows fail before any network call, with the same text. The first passes a content-type
    // 1 text instead of a packet. The second passes a packet without a chat while no chat is open.
    void grabWithoutPacketOrChat() {
        QFETCH(bool, packet);
        auto store = loggedIn();
        QVERIFY(store);
        // Clears the requests made during login, so the path check below sees only what the grab
        // itself sent.
        f.http.clearRequests();
        const ChatMessage m =
            packet ? redPacket(std::nullopt) : payloadMessage(1, QStringLiteral("hi"));
        const auto outcome = runTask(store->grabRedPacket(m));
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("红包信息无效"));
        for (const QString& path : f.paths())
            QVERIFY2(!path.startsWith(u"/redPacket"), qPrintable(path));
    }

    // The transfer id 77 comes from the payload and the chat from the open session, giving
    // "chatlinkid=101&id=77". A content-type 1 message is ignored without a request, which is why
    // the request count stays at 1. A refusal puts the server's text into errorMessage().
    void transfer() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/trans/reciever.zorq_x"),
                        fakezorq::Reply::success());
        const ChatMessage m = payloadMessage(16, QStringLiteral(R"({"id":77,"amount":500})"));
        runTask(store->receiveTransfer(m));
        QCOMPARE(queries(QStringLiteral("/trans/reciever.zorq_x")),
                 QList<QByteArray>{"chatlinkid=101&id=77"});
        QVERIFY(store->errorMessage().isEmpty());
        // Not a transfer: nothing at all.
        runTask(store->receiveTransfer(payloadMessage(1, QStringLiteral("hi"))));
        QCOMPARE(f.http.requests(QStringLiteral("/myzorq/trans/reciever.zorq_x")).size(), 1);
        f.http.setReply(QStringLiteral("/myzorq/trans/reciever.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("转账已过期")));
        runTask(store->receiveTransfer(m));
        QCOMPARE(store->errorMessage(), QStringLiteral("转账已过期"));
    }

    // Chat 101 is refused locally with an error and no create request. In chat 102 the request
    // carries groupid 20001, not the chat id 102. The title is sent untrimmed, so its surrounding
    // spaces appear as %20, and non-ASCII text is sent as percent-escaped UTF-8.
    void relayOnlyInGroups() {
        auto store = openChat(101);
        QVERIFY(store);
        runTask(store->createGroupRelay(QStringLiteral("报名"), QStringLiteral("例：张三")));
        QCOMPARE(store->errorMessage(), QStringLiteral("仅支持群聊接龙"));
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/groupRelay/create.zorq_x")).isEmpty());
        // Clears the refusal so the isEmpty() check after the next call tests only that call.
        store->clearErrorMessage();
        store->selectSession(*store->sessions()->find(102));
        QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), 102, 5000);
        f.http.setReply(QStringLiteral("/myzorq/chat/groupRelay/create.zorq_x"),
                        fakezorq::Reply::success());
        runTask(store->createGroupRelay(QStringLiteral(" 报名 "), QStringLiteral("例")));
        QVERIFY(store->errorMessage().isEmpty());
        QCOMPARE(
            queries(QStringLiteral("/chat/groupRelay/create.zorq_x")),
            QList<QByteArray>{"example=%E4%BE%8B&groupid=20001&title=%20%E6%8A%A5%E5%90%8D%20"});
        f.http.setReply(QStringLiteral("/myzorq/chat/groupRelay/create.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("接龙已存在")));
        runTask(store->createGroupRelay(QStringLiteral("报名"), QStringLiteral("例")));
        QCOMPARE(store->errorMessage(), QStringLiteral("接龙已存在"));
    }

    // A successful collect shows the toast and clears collectInFlight. The message text is found
    // inside the content parameter. A refused collect sets errorMessage() and adds no second
    // toast, so the toast count stays at 1.
    void collectingAText() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/collect/addMsg.zorq_x"),
                        fakezorq::Reply::success());
        ToastRecorder toasts(*store);
        runTask(store->collectMessage(payloadMessage(1, QStringLiteral("收藏这句"))));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"已收藏"_qs), 5000);
        QVERIFY(!store->collectInFlight());
        const auto body = f.http.requests(QStringLiteral("/myzorq/collect/addMsg.zorq_x")).first();
        QVERIFY(body.param(QStringLiteral("content")).contains(u"收藏这句"));
        f.http.setReply(QStringLiteral("/myzorq/collect/addMsg.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("收藏夹已满")));
        runTask(store->collectMessage(payloadMessage(1, QStringLiteral("再来"))));
        QCOMPARE(store->errorMessage(), QStringLiteral("收藏夹已满"));
        QCOMPARE(toasts.shown.count(u"已收藏"_qs), 1);
        QVERIFY(!store->collectInFlight());
    }

    // One addMsg reply is delayed by 300 ms and the first task is left unawaited, so it is still
    // in flight. The sticker collect started meanwhile must not reach addEmotion. Awaiting the
    // first task then clears the flag.
    void oneFavouriteAtATime() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/collect/addMsg.zorq_x"),
                        fakezorq::Reply::success());
        f.http.delayNth(QStringLiteral("/myzorq/collect/addMsg.zorq_x"), 1, 300);
        auto first = store->collectMessage(payloadMessage(1, QStringLiteral("慢")));
        QVERIFY(store->collectInFlight());
        runTask(store->collectMessage(
            payloadMessage(15, QStringLiteral(R"({"emotion":"/emoji/a.gif"})"))));
        runTask(std::move(first));
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/collect/addEmotion.zorq_x")).isEmpty());
        QVERIFY(!store->collectInFlight());
    }

    // A sticker payload without an "emotion" path fails locally with an error and leaves no
    // collect in flight. With a path present, width and height are sent as decimal strings. The
    // url only ends with the path, since more may be put before it.
    void collectingASticker() {
        auto store = openChat(101);
        QVERIFY(store);
        ToastRecorder toasts(*store);
        runTask(store->collectMessage(payloadMessage(15, QStringLiteral(R"({"type":1})"))));
        QCOMPARE(store->errorMessage(), QStringLiteral("无法获取表情地址"));
        QVERIFY(!store->collectInFlight());
        f.http.setReply(QStringLiteral("/myzorq/collect/addEmotion.zorq_x"),
                        fakezorq::Reply::success());
        runTask(store->collectMessage(payloadMessage(
            15, QStringLiteral(R"({"emotion":"/emoji/a.gif","width":64,"height":48})"))));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"已添加到表情"_qs), 5000);
        const auto request =
            f.http.requests(QStringLiteral("/myzorq/collect/addEmotion.zorq_x")).first();
        QCOMPARE(request.param(QStringLiteral("width")), QStringLiteral("64"));
        QCOMPARE(request.param(QStringLiteral("height")), QStringLiteral("48"));
        QVERIFY(request.param(QStringLiteral("url")).endsWith(u"/emoji/a.gif"));
    }
};

QTEST_MAIN(TestAppStateMoney)
#include "test_app_state_money.moc"
