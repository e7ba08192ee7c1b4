// Recalling, deleting, forwarding and merge-forwarding messages, and pat-pat,
// end to end against the local test server.

#include "services/store/lists/message_list_model.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// Builds a ChatMessage from the given mid, ct, content and optional chat link id. The sender uid
// is always 10002 and the time is a constant, so every pat or forward built from it targets uid
// 10002 unless a test overwrites uid afterwards.
ChatMessage message(std::optional<qint64> mid, std::optional<qint64> ct, const QString& c,
                    std::optional<qint64> chat = std::nullopt) {
    ChatMessage m;
    m.mid = mid;
    m.ct = ct;
    m.c = c;
    m.chatlinkid = chat;
    m.uid = 10002;
    m.t = QStringLiteral("2024-06-01 10:00:00");
    return m;
}

} // namespace

// Qt runs init before every slot, so f.reset() comes before each test. initTestCase starts the
// fixture only once, and every slot talks to the same local server.
class TestAppStateMessageOps : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Logs in with the demo account and then waits up to 5 s for the websocket to connect. It
    // returns null if the connection never comes up, so callers QVERIFY the pointer instead of
    // dereferencing a half-ready store.
    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    // The result of sessions()->find is dereferenced without a check, so the chat link id must be
    // a session the fixture serves (101 and 102 are used here). The wait for a non-empty message
    // list makes sure the history has loaded before a test appends its own rows.
    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        store->selectSession(*store->sessions()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->messages()->isEmpty(); }, 5000)) return nullptr;
        return store;
    }

    // Collects the body of every recorded request whose path is "/myzorq" plus the given suffix,
    // in recorded order. Tests compare the whole list, so an unexpected retry or a duplicate call
    // makes the comparison fail.
    QList<QByteArray> bodies(const QString& path) const {
        QList<QByteArray> out;
        for (const auto& request : f.http.requests(QStringLiteral("/myzorq") + path))
            out << request.body;
        return out;
    }

    // Appends a text row (ct 1, chat 101) straight into the model without sending a request. This
    // lets a test place two rows with the same mid, which the server would not produce.
    static void pushRow(AppState& store, qint64 mid, const QString& text) {
        store.messages()->append(MessageRow::make(message(mid, 1, text, 101)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Two rows of mid 777 are added, so a recall must drop the count by 2, not 1. The message
    // passed in carries no chatlinkid, so the 101 in the form comes from the open chat.
    void recallOffersTheTextAndRemovesEveryRowOfTheMid() {
        auto store = openChat(101);
        QVERIFY(store);
        pushRow(*store, 777, QStringLiteral("说错了"));
        pushRow(*store, 777, QStringLiteral("说错了"));
        const int before = store->messages()->count();
        // withdrawMessage returns a task that has not run yet. Checking the draft before runTask
        // shows that the re-edit text is set synchronously, before any reply arrives.
        auto recalling = store->withdrawMessage(message(777, 1, QStringLiteral("说错了")));
        // Offered before the answer.
        QCOMPARE(store->reeditDraft(), QStringLiteral("说错了"));
        runTask(std::move(recalling));
        // Oper 9 is the recall operation and oper 1 (further down) is delete. Form keys are
        // expected in byte order: chatlinkid, mids, oper.
        QCOMPARE(bodies(QStringLiteral("/chat/msgOper.zorq_x")),
                 QList<QByteArray>{"chatlinkid=101&mids=777&oper=9"});
        QCOMPARE(store->messages()->count(), before - 2);
        QVERIFY(!store->messages()->containsMid(777));
    }

    // Decides when a recall offers its text for re-editing. Plain text, a missing ct and an
    // unrecognised ct 77 are all offered. Text holding a bracketed tag, an image (ct 6) and a
    // sticker (ct 15) are not.
    void reeditOffer_data() {
        QTest::addColumn<QVariant>("ct");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("offered");
        QTest::newRow("text") << QVariant(qint64(1)) << QStringLiteral("你好") << true;
        QTest::newRow("no ct") << QVariant() << QStringLiteral("你好") << true;
        QTest::newRow("unknown kind") << QVariant(qint64(77)) << QStringLiteral("你好") << true;
        QTest::newRow("bracket") << QVariant(qint64(1)) << QStringLiteral("[图片]看") << false;
        QTest::newRow("image") << QVariant(qint64(6)) << QStringLiteral(R"({"url":"/a.jpg"})")
                               << false;
        QTest::newRow("sticker") << QVariant(qint64(15))
                                 << QStringLiteral(R"({"emotion":"/a.gif"})") << false;
    }

    void reeditOffer() {
        QFETCH(QVariant, ct);
        QFETCH(QString, text);
        QFETCH(bool, offered);
        auto store = openChat(101);
        QVERIFY(store);
        // Both the suffixed and the plain endpoint refuse. Later tests show that a refused
        // suffixed call is retried on the plain path, and the text of the last refusal is what
        // errorMessage ends up with.
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("超过撤回时限")));
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper"),
                        fakezorq::Reply::failure(QStringLiteral("超过撤回时限")));
        pushRow(*store, 555, text);
        // An invalid QVariant becomes an absent ct, which covers the "no ct" row.
        const auto ctValue = ct.isValid() ? std::optional<qint64>(ct.toLongLong()) : std::nullopt;
        runTask(store->withdrawMessage(message(555, ctValue, text)));
        // The offer is made even though the server refuses. Offered rows expect the exact text and
        // the rest expect an empty draft.
        QCOMPARE(store->reeditDraft(), offered ? text : QString());
        // Refused: the rows stay and the server's reason is shown.
        QCOMPARE(store->errorMessage(), QStringLiteral("超过撤回时限"));
        QVERIFY(store->messages()->containsMid(555));
    }

    // Crosses operations 0–2 with two gaps: a missing mid, and a mid with no chat id anywhere (the
    // message has no chatlinkid and no chat is open). This gives rows named like "0 no mid" and "2
    // no chat id". One extra row gives forward everything except a target.
    void missingIds_data() {
        QTest::addColumn<int>("operation"); // 0 recall, 1 delete, 2 forward
        QTest::addColumn<bool>("withMid");
        QTest::addColumn<bool>("openChat");
        QTest::addColumn<QString>("error");
        for (int op = 0; op < 3; ++op) {
            const QByteArray name = QByteArray::number(op);
            QTest::newRow(name + " no mid") << op << false << false << u"消息ID为空"_qs;
            QTest::newRow(name + " no chat id") << op << true << false << u"会话id参数为空"_qs;
        }
        QTest::newRow("forward, no target") << 2 << true << true << u"请选择转发目标"_qs;
    }

    void missingIds() {
        QFETCH(int, operation);
        QFETCH(bool, withMid);
        QFETCH(bool, openChat);
        QFETCH(QString, error);
        // The openChat column shadows the member helper, hence this->openChat.
        auto store = openChat ? this->openChat(101) : loggedIn();
        QVERIFY(store);
        // Requests made during login and chat loading are cleared, so the loop below only sees
        // what the operation itself sent.
        f.http.clearRequests();
        const ChatMessage m =
            message(withMid ? std::optional<qint64>(5) : std::nullopt, 1, QStringLiteral("x"));
        if (operation == 0) runTask(store->withdrawMessage(m));
        if (operation == 1) runTask(store->deleteMessage(m));
        if (operation == 2) runTask(store->forwardMessage(m, {}, {}));
        QCOMPARE(store->errorMessage(), error);
        // Validation must fail before any request goes out: no recorded path may start with
        // /chat/msg.
        for (const QString& path : f.paths())
            QVERIFY2(!path.startsWith(u"/chat/msg"), qPrintable(path));
    }

    // With no chat selected, the message's own chatlinkid (103) goes into the form.
    void withoutAnOpenChatTheMessagesOwnChatIsUsed() {
        auto store = loggedIn();
        QVERIFY(store);
        runTask(store->deleteMessage(message(42, 1, QStringLiteral("x"), 103)));
        QCOMPARE(bodies(QStringLiteral("/chat/msgOper.zorq_x")),
                 QList<QByteArray>{"chatlinkid=103&mids=42&oper=1"});
        QVERIFY(store->errorMessage().isEmpty());
    }

    // Deleting mid 888 removes both of its rows (count minus 2). Afterwards a refused delete of
    // 889 must leave that row in place.
    void deleteRemovesBothRowsOfTheMid() {
        auto store = openChat(101);
        QVERIFY(store);
        pushRow(*store, 888, QStringLiteral("a"));
        pushRow(*store, 888, QStringLiteral("a"));
        const int before = store->messages()->count();
        runTask(store->deleteMessage(message(888, 1, QStringLiteral("a"))));
        QCOMPARE(store->messages()->count(), before - 2);
        // A refusal leaves the rows.
        pushRow(*store, 889, QStringLiteral("b"));
        // The suffixed refusal text "x" is not the one shown. The plain path's refusal replaces
        // it, which shows the fallback order.
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper.zorq_x"),
                        fakezorq::Reply::failure("x"));
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper"),
                        fakezorq::Reply::failure("不能删除"));
        runTask(store->deleteMessage(message(889, 1, QStringLiteral("b"))));
        QCOMPARE(store->errorMessage(), QStringLiteral("不能删除"));
        QVERIFY(store->messages()->containsMid(889));
    }

    // The same form body goes to the suffixed path and then to the plain one. Uids are joined by
    // commas and an empty group list still sends groupids with no value.
    void forwardSendsOneFormAndFallsBackToThePlainPath() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/chat/msgForward.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("旧接口")));
        f.http.setReply(QStringLiteral("/myzorq/chat/msgForward"), fakezorq::Reply::success());
        runTask(store->forwardMessage(message(31, 1, QStringLiteral("x")), {7, 9}, {}));
        const QByteArray form = "chatlinkid=101&groupids=&mids=31&uids=7,9";
        QCOMPARE(bodies(QStringLiteral("/chat/msgForward.zorq_x")), QList<QByteArray>{form});
        QCOMPARE(bodies(QStringLiteral("/chat/msgForward")), QList<QByteArray>{form});
        QVERIFY(store->errorMessage().isEmpty());
        // Both refused: the second refusal is shown.
        f.http.setReply(QStringLiteral("/myzorq/chat/msgForward"),
                        fakezorq::Reply::failure(QStringLiteral("对方已拒收")));
        // The suffixed path keeps its refusal from above and the plain path now refuses too. With
        // group 20001 as the only target, the plain path's text is what gets reported.
        runTask(store->forwardMessage(message(31, 1, QStringLiteral("x")), {}, {20001}));
        QCOMPARE(store->errorMessage(), QStringLiteral("对方已拒收"));
    }

    // The selection {30, 12, 25} is sent sorted as 12,25,30. Given both a friend (10002) and a
    // group (20001), only the friend's chat is opened (touid=10002). The chatmode 1 from that
    // reply becomes chatMode and the friend uid becomes bizid. On success, multi-select ends, the
    // selection empties and the open session stays 101.
    void mergeForwardSortsTheSelectionAndPrefersTheFriend() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(
            QStringLiteral("/myzorq/chat/actChat"),
            fakezorq::Reply::success(QJsonObject{{"chatlinkid", 101}, {"chatmode", 1}}));
        // Any path without its own reply, such as transSend, succeeds.
        f.http.setDefaultReply(fakezorq::Reply::success());
        store->toggleMultiSelect();
        store->setSelectedMessageMids({30, 12, 25});
        runTask(store->mergeForwardSelected(10002, 20001));
        const auto opened = f.http.requests(QStringLiteral("/myzorq/chat/actChat"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().query, QByteArray("touid=10002"));
        QCOMPARE(bodies(QStringLiteral("/chat/transSend.zorq_x")),
                 QList<QByteArray>{"bizid=10002&chatMode=1&chatlinkid=101&msgIds=12,25,30"});
        QVERIFY(!store->multiSelectMode());
        QVERIFY(store->selectedMessageMids().isEmpty());
        QCOMPARE(store->selectedSessionIDValue(), 101);
    }

    // The checks run in this order: an empty selection does nothing and sets no error, even with
    // no target. A selection with no target reports the missing target. Targets whose chat cannot
    // be opened report a group or session failure. A failure keeps multi-select mode and the
    // selection.
    void mergeForwardFailures() {
        auto store = openChat(101);
        QVERIFY(store);
        // Nothing selected: nothing at all, even without a target.
        runTask(store->mergeForwardSelected(std::nullopt, std::nullopt));
        QVERIFY(store->errorMessage().isEmpty());
        store->toggleMultiSelect();
        store->setSelectedMessageMids({1});
        runTask(store->mergeForwardSelected(std::nullopt, std::nullopt));
        QCOMPARE(store->errorMessage(), QStringLiteral("请选择转发目标"));
        // actChat succeeds but returns no chatlinkid, so opening fails for both the group target
        // and the friend target.
        f.http.setReply(QStringLiteral("/myzorq/chat/actChat"), fakezorq::Reply::success());
        runTask(store->mergeForwardSelected(std::nullopt, 20001));
        QCOMPARE(store->errorMessage(), QStringLiteral("无法打开目标群"));
        runTask(store->mergeForwardSelected(10002, std::nullopt));
        QCOMPARE(store->errorMessage(), QStringLiteral("无法打开目标会话"));
        QVERIFY(store->multiSelectMode());
        QCOMPARE(store->selectedMessageMids(), QSet<qint64>{1});
        // Switching on keeps an old selection; switching off empties it.
        store->toggleMultiSelect();
        QVERIFY(store->selectedMessageMids().isEmpty());
        store->setSelectedMessageMids({4});
        store->toggleMultiSelect();
        QCOMPARE(store->selectedMessageMids(), QSet<qint64>{4});
    }

    // The first tap on a peer's avatar sends a pat and returns false. A local system row is
    // inserted with sysmsgkey patPat, sendbysys 1 and no mid. A second tap 60 s later, inside the
    // two-minute window, returns true and offers a recall of that pat.
    void patThenRecallWithinTwoMinutes() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->messages()->count();
        const ChatMessage peer = message(5001, 1, QStringLiteral("hi"));
        QVERIFY(!store->handlePatAvatar(peer));
        QCOMPARE(store->lastPatTargetUid(), 10002);
        // lastPatMid is filled asynchronously, so the QTRY macros poll for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(store->lastPatMid().has_value(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), before + 1, 5000);
        const ChatMessage row = store->messages()->at(before);
        QCOMPARE(row.sysmsgkey, std::optional<QString>(QStringLiteral("patPat")));
        QCOMPARE(row.sendbysys, std::optional<qint64>(1));
        QVERIFY(!row.mid);
        QCOMPARE(f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).first().body,
                 QByteArray("chatmode=1&touid=10002"));

        // Moving the fixture clock forward 60 s keeps the same target inside the window, so no new
        // pat is sent.
        f.clock = f.clock.addSecs(60);
        QVERIFY(store->handlePatAvatar(peer));
        const qint64 mid = *store->lastPatMid();
        // The recall uses the stored mid and then clears the record. The local row has no mid, so
        // nothing in the model matches it.
        runTask(store->confirmRecallLastPat());
        QVERIFY(!store->lastPatChatLinkId());
        QCOMPARE(bodies(QStringLiteral("/chat/msgOper.zorq_x")).last(),
                 QByteArray("chatlinkid=101&mids=" + QByteArray::number(mid) + "&oper=9"));
        // The local row has no mid and stays.
        QCOMPARE(store->messages()->count(), before + 1);
    }

    // Checks the rules for patting. The signed-in user's own uid (10001), a missing uid and uid 0
    // are all ignored without a request. After a 121 s gap the same member can be patted again. A
    // recall with no known mid asks the user to wait. An incoming notice fills in the mid only if
    // it names the patted uid. A failed pat clears the record.
    void patRules() {
        auto store = openChat(101);
        QVERIFY(store);
        ToastRecorder toasts(*store);
        ChatMessage own = message(1, 1, QStringLiteral("x"));
        own.uid = 10001;
        QVERIFY(!store->handlePatAvatar(own));
        ChatMessage noUid = message(1, 1, QStringLiteral("x"));
        noUid.uid.reset();
        QVERIFY(!store->handlePatAvatar(noUid));
        noUid.uid = 0;
        QVERIFY(!store->handlePatAvatar(noUid));
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).isEmpty());

        // 121 s later the same member is patted again.
        const ChatMessage peer = message(5001, 1, QStringLiteral("hi"));
        // This reply carries no mid, so lastPatMid stays empty after these pats.
        f.http.setReply(QStringLiteral("/myzorq/chat/patPat.zorq_x"),
                        fakezorq::Reply::success(QJsonObject{{"text", ""}}));
        QVERIFY(!store->handlePatAvatar(peer));
        f.clock = f.clock.addSecs(121);
        QVERIFY(!store->handlePatAvatar(peer));
        QTRY_COMPARE_WITH_TIMEOUT(
            f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).size(), 2, 5000);

        // No mid known: the recall asks to wait and keeps the record.
        QVERIFY(store->handlePatAvatar(peer));
        runTask(store->confirmRecallLastPat());
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"拍一拍消息尚未同步，请稍后再试"_qs), 5000);
        QCOMPARE(store->lastPatChatLinkId(), std::optional<qint64>(101));

        // The server's notice by this user fills it; one naming another
        // member does not.
        ChatMessage notice;
        notice.mid = 9100;
        notice.chatlinkid = 101;
        notice.uid = 10001;
        notice.sysmsgkey = QStringLiteral("patPat");
        notice.operbizdata = QStringLiteral("12345");
        // operbizdata must name the patted uid. "12345" does not match, while " 10002 " matches
        // once the surrounding spaces are ignored, and then the notice's mid 9100 is taken.
        store->syncPatMidFromIncoming(notice);
        QVERIFY(!store->lastPatMid());
        notice.operbizdata = QStringLiteral(" 10002 ");
        store->syncPatMidFromIncoming(notice);
        QCOMPARE(store->lastPatMid(), std::optional<qint64>(9100));

        // A failed pat clears the record and toasts the reason.
        f.http.setReply(QStringLiteral("/myzorq/chat/patPat.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("操作太频繁")));
        ChatMessage other = message(1, 1, QStringLiteral("x"));
        other.uid = 10003;
        // A different member (10003) is outside the recall window, so a new pat is sent. Its
        // refusal both toasts the reason and clears the record.
        QVERIFY(!store->handlePatAvatar(other));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"操作太频繁"_qs), 5000);
        QVERIFY(!store->lastPatChatLinkId());
    }

    // A group session copy with bizid removed makes sendPatPat toast and return without sending
    // anything.
    void patInAGroupWithoutIdToasts() {
        auto store = openChat(102);
        QVERIFY(store);
        ChatSession broken = *store->sessions()->find(102);
        broken.bizid.reset();
        ToastRecorder toasts(*store);
        runTask(store->sendPatPat(10002, broken));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"群信息获取失败"_qs), 5000);
        QVERIFY(!store->lastPatChatLinkId());
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).isEmpty());
    }
};

QTEST_MAIN(TestAppStateMessageOps)
#include "test_app_state_message_ops.moc"
