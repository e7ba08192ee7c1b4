// The payment store against the demo world: creating a phone-confirmed
// order and its failures, asking for its state through the stand-in phone,
// cancelling it, and a received red packet's status, detail (long and
// malformed claim lists) and grab, which outlives its caller; the open chat
// and the signed-in user the sheets read.

#include "models/chat/chat_message.h"
#include "services/store/app_state.h"
#include "services/store/payment_store.h"
#include "support/payment_fixture.h"
#include "support/task_runner.h"
#include "util/api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoMoney;
using fakezorq::Reply;

namespace {

// Upper bound in milliseconds for every QTRY wait below. The waits return as soon as their
// condition holds, so this only limits how long a stuck asynchronous step can hang a test.
constexpr int kPayWait = 15000;
// The signed-in demo user. currentUserId reports this id, and the demo world records it as the
// payer of created orders and the claimer of grabbed packets.
constexpr qint64 kPayDemoUid = 10001;
// Lilei is the partner in the private chat and the default packet sender. Transfers go to this
// uid, which reaches the server as the text "10002".
constexpr qint64 kPayLileiUid = 10002;

// Each endpoint has a spelling with the ".zorq_x" suffix and a bare spelling. When the first
// request fails the store asks the second, so a reply meant to hold for a whole call is set on
// both.
const QString kPayCancelBare = QStringLiteral("/myzorq/pcPay/cancel");
const QString kPayRedStatus = QStringLiteral("/myzorq/redPacket/redStatus.zorq_x");
const QString kPayRedStatusBare = QStringLiteral("/myzorq/redPacket/redStatus");
const QString kPayRedInfo = QStringLiteral("/myzorq/redPacket/redInfo.zorq_x");
const QString kPayRedInfoBare = QStringLiteral("/myzorq/redPacket/redInfo");
const QString kPayGrab = QStringLiteral("/myzorq/redPacket/grabRedpacket.zorq_x");

// A JSON answer with the body exactly as given.
Reply payJsonBody(const QByteArray& body) {
    // Status 200 with a JSON content type, and the body passed on untouched. Malformed or cut-off
    // JSON therefore reaches the store exactly as written in the data rows.
    return Reply::raw(200, body, "application/json;charset=UTF-8");
}

// A transfer of `fen` to Lilei in the demo's private chat.
PayCreateRequest payTransfer(qint64 fen) {
    // The private chat, flagged as not a group, with Lilei's name as its title.
    const PayCreateRequest::Chat chat{PaymentFixture::kPrivateChat, false, QStringLiteral("李雷")};
    // The remark holds a space and an ampersand. createsAnOrderWithTheFormAsTyped checks that it
    // arrives in the order's fields unchanged.
    return PayCreateRequest::transfer(chat, kPayLileiUid, fen, QStringLiteral("房租 & 水电"));
}

// A red-packet message in `chat` as the chat shows it.
ChatMessage payPacketMessage(const QString& serial, qint64 chat, qint64 sender = kPayLileiUid) {
    // Builds the content that a red-packet message carries as compact JSON text in "c". The ct of
    // 12 marks it as a red packet; setting ct to 1 makes the grab refuse it with "红包信息无效". The
    // result of ChatMessage::from is dereferenced, so this helper relies on the parse succeeding.
    const QJsonObject content{{"serialnumber", serial}, {"text", "发财"}, {"mode", 1}};
    return *ChatMessage::from(QJsonObject{
        {"mid", 9100},
        {"uid", sender},
        {"chatlinkid", chat},
        {"ct", 12},
        {"c", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}});
}

// Builds a demo packet whose shares are handed out in list order. The total is their sum and the
// count is their number, e.g. {120, 80} gives totalFen 200 and count 2. An empty list gives count
// 0 and total 0, which is how "EMPTY" is set up as used up.
DemoMoney::Packet payPacket(const QString& serial, qint64 sender, qint64 chatmode,
                            QList<qint64> shares) {
    DemoMoney::Packet p;
    p.serial = serial;
    p.sender = sender;
    p.senderNick = sender == kPayLileiUid ? QStringLiteral("李雷") : QStringLiteral("演示用户");
    p.chatmode = chatmode;
    for (qint64 fen : shares)
        p.totalFen += fen;
    p.count = shares.size();
    p.remark = QStringLiteral("发财");
    // The shares are moved in only after they have been summed and counted; a moved-from list
    // would leave count and total wrong.
    p.shares = std::move(shares);
    return p;
}

// Turns a finished task's stored exception into text. An empty QString means the task succeeded,
// so comparing against QString() asserts success and shows the error text when it fails. The
// exception_ptr is rethrown only to reach the std::exception, which errorText renders.
template <class T> QString payErrorOf(const TaskOutcome<T>& outcome) {
    if (!outcome.error) return {};
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::exception& error) {
        return errorText(error);
    }
    return QStringLiteral("(not a std::exception)");
}

} // namespace

// The fixture f is started once for the whole run and reset before each test. Every test that
// needs a signed-in app builds a fresh AppState through openStore.
class TestPaymentStore : public QObject {
    Q_OBJECT

    PaymentFixture f;
    // m_app owns the AppState. m_store points into it, which is why cleanup nulls m_store before
    // the AppState is destroyed.
    std::unique_ptr<AppState> m_app;
    PaymentStore* m_store = nullptr;

    // Signs in with the given chat selected and takes the payment store from that app. It returns
    // false when the fixture cannot produce a signed-in state, so callers wrap it in QVERIFY and
    // stop early.
    bool openStore(qint64 chat = PaymentFixture::kPrivateChat) {
        m_app = f.signedInWithChat(chat);
        if (!m_app) return false;
        m_store = m_app->payments();
        return true;
    }

    // Requests to the payment's own paths only (the chat's traffic aside).
    int payCalls(const char* tail) const {
        // Counts by path prefix, so the suffixed and bare spellings both count. A cancel that
        // fails once and is retried on the bare path therefore counts as 2.
        int count = 0;
        for (const auto& request : f.http.requests())
            if (request.path.startsWith("/myzorq/pcPay/" + QByteArray(tail))) ++count;
        return count;
    }

private Q_SLOTS:
    // Starting the fixture once avoids restarting the demo server for every test.
    void initTestCase() { QVERIFY(f.start()); }
    // Clears the demo world and the recorded HTTP traffic, so pending ids start again at
    // kFirstPendingId in each test.
    void init() { f.reset(); }
    void cleanup() {
        m_store = nullptr;
        m_app.reset();
    }

    // --- The open chat and the user --------------------------------------------------

    void readsTheOpenChatAndTheUserAfresh() {
        // A store that was never signed in has neither an open chat nor a user.
        auto signedOut = f.makeStore();
        QCOMPARE(signedOut->payments()->openChat(), std::nullopt);
        QCOMPARE(signedOut->payments()->currentUserId(), std::nullopt);
        signedOut.reset();

        QVERIFY(openStore());
        QCOMPARE(m_store->currentUserId(), std::optional<qint64>(kPayDemoUid));
        QCOMPARE(m_store->openChat()->id, PaymentFixture::kPrivateChat);
        QVERIFY(!m_store->openChat()->isGroup());

        // The spy is attached before the selection so the signal cannot be missed. The selection
        // reaches the store asynchronously, hence the wait that follows.
        QSignalSpy changed(m_store, &PaymentStore::openChatChanged);
        QVERIFY(PaymentFixture::select(*m_app, PaymentFixture::kGroupChat));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), kPayWait);
        QCOMPARE(m_store->openChat()->id, PaymentFixture::kGroupChat);
        QVERIFY(m_store->openChat()->isGroup());

        changed.clear();
        QVERIFY(PaymentFixture::select(*m_app, PaymentFixture::kPrivateChat));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), kPayWait);
        QCOMPARE(m_store->openChat()->id, PaymentFixture::kPrivateChat);

        // The user id is read again after logout, not cached, so it is gone as soon as the logout
        // task finishes.
        runTask(m_app->account()->logout());
        QCOMPARE(m_store->currentUserId(), std::nullopt);
    }

    // --- Creating an order -----------------------------------------------------------

    void createsAnOrderWithTheFormAsTyped() {
        QVERIFY(openStore(PaymentFixture::kGroupChat));
        const PayCreateRequest::Chat group{PaymentFixture::kGroupChat, true,
                                           QStringLiteral("项目组")};
        // Every field of the form reaches the order as text: amount, packet count and remark. A
        // red packet carries no toUid, unlike the transfer that follows.
        const auto packet = runTask(m_store->createPayment(
            PayCreateRequest::redPacket(group, 1000, 4, true, QStringLiteral("周末 100% 快乐"))));
        QVERIFY(!packet.error);
        // Ids are handed out in sequence after the reset, so the transfer created next gets
        // kFirstPendingId + 1.
        QCOMPARE(*packet.value, DemoMoney::kFirstPendingId);
        const auto order = f.world->money().payment(*packet.value);
        QVERIFY(order);
        QCOMPARE(order->payer, kPayDemoUid);
        QCOMPARE(order->status, 0);
        QCOMPARE(order->fields.value("payType"), QStringLiteral("1"));
        // The chatlinkid is the group chat's id written as text. The grab test checks the same
        // value.
        QCOMPARE(order->fields.value("chatlinkid"), QStringLiteral("102"));
        QCOMPARE(order->fields.value("amount"), QStringLiteral("1000"));
        QCOMPARE(order->fields.value("packetCount"), QStringLiteral("4"));
        QCOMPARE(order->fields.value("packetType"), QStringLiteral("2"));
        QCOMPARE(order->fields.value("remark"), QStringLiteral("周末 100% 快乐"));
        QVERIFY(!order->fields.contains("toUid"));

        const auto transfer = runTask(m_store->createPayment(payTransfer(520)));
        QVERIFY(!transfer.error);
        QCOMPARE(*transfer.value, DemoMoney::kFirstPendingId + 1);
        const auto sent = f.world->money().payment(*transfer.value);
        QCOMPARE(sent->fields.value("toUid"), QStringLiteral("10002"));
        QCOMPARE(sent->fields.value("remark"), QStringLiteral("房租 & 水电"));
        // Each successful create sends exactly one request, with no retry on the bare path.
        QCOMPARE(payCalls("create"), 2);
    }

    // The pendingId is accepted inside data or at the top level, as a number or as numeric text,
    // and even when ok is false.
    void theOrderIdIsReadWhereverItStands_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("id");
        QTest::newRow("in data") << QByteArray(R"({"ok":true,"data":{"pendingId":7}})")
                                 << qint64(7);
        QTest::newRow("as text") << QByteArray(R"({"ok":true,"data":{"pendingId":"88123"}})")
                                 << qint64(88123);
        QTest::newRow("at the top")
            << QByteArray(R"({"ok":true,"data":[],"pendingId":9})") << qint64(9);
        QTest::newRow("whatever ok says")
            << QByteArray(R"({"ok":false,"msg":"稍后","data":{"pendingId":11}})") << qint64(11);
    }
    // Only the suffixed create path is replaced here; that reply is the one the store reads.
    void theOrderIdIsReadWhereverItStands() {
        QFETCH(QByteArray, body);
        QVERIFY(openStore());
        f.http.setReply(PaymentFixture::kCreate, payJsonBody(body));
        const auto created = runTask(m_store->createPayment(payTransfer(100)));
        QCOMPARE(payErrorOf(created), QString());
        QTEST(*created.value, "id");
    }

    // Every way of getting no usable id ends in the same generic message. The exception is a
    // transport failure on both spellings, which surfaces the HTTP status instead.
    void aCreateWithoutAnIdFails_data() {
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QByteArray>("body"); // empty: the demo server answers
        QTest::addColumn<int>("httpStatus");  // 0: a 200 answer
        QTest::addColumn<QString>("error");
        const QString failed = QStringLiteral("创建支付确认失败");
        // A zero amount leaves the demo server's reply in place, and that reply is a refusal.
        QTest::newRow("the server refuses, its message unshown")
            << qint64(0) << QByteArray() << 0 << failed;
        QTest::newRow("no id") << qint64(100) << QByteArray(R"({"ok":true,"data":{}})") << 0
                               << failed;
        QTest::newRow("an id that is no number")
            << qint64(100) << QByteArray(R"({"ok":true,"data":{"pendingId":"abc"}})") << 0
            << failed;
        QTest::newRow("data is text")
            << qint64(100) << QByteArray(R"({"ok":true,"data":"pendingId"})") << 0 << failed;
        QTest::newRow("both paths fail")
            << qint64(100) << QByteArray("oops") << 502 << QStringLiteral("HTTP 502");
    }
    void aCreateWithoutAnIdFails() {
        QFETCH(qint64, fen);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QVERIFY(openStore());
        // A non-zero status fails both spellings, so the store has no path left to fall back to.
        if (httpStatus) {
            f.http.setReply(PaymentFixture::kCreate, Reply::raw(httpStatus, body));
            f.http.setReply(PaymentFixture::kCreateBare, Reply::raw(httpStatus, body));
        } else if (!body.isEmpty()) {
            f.http.setReply(PaymentFixture::kCreate, payJsonBody(body));
        }
        const auto created = runTask(m_store->createPayment(payTransfer(fen)));
        QVERIFY(created.finished);
        QVERIFY(!created.value);
        QTEST(payErrorOf(created), "error");
        // A failed create leaves no order in the demo world.
        QVERIFY(!f.world->money().payment(DemoMoney::kFirstPendingId));
    }

    // --- The order's state -----------------------------------------------------------

    void thePhoneConfirmsAfterSomeQuestions() {
        QVERIFY(openStore());
        // The demo phone reports paid only on the third question, so the asks read 0, 0, 1.
        f.world->money().setPhoneConfirmsAfter(3);
        const qint64 id = *runTask(m_store->createPayment(payTransfer(250))).value;
        QList<qint64> seen;
        for (int ask = 0; ask < 3; ++ask) {
            const auto status = runTask(m_store->paymentStatus(id));
            QCOMPARE(payErrorOf(status), QString());
            seen.append(status.value->status);
        }
        QCOMPARE(seen, (QList<qint64>{0, 0, 1}));
        // The world counts one poll per paymentStatus call, matching the three status requests.
        QCOMPARE(f.world->money().payment(id)->polls, 3);
        QCOMPARE(payCalls("status"), 3);
        // Paid stays paid.
        QCOMPARE(runTask(m_store->paymentStatus(id)).value->status, 1);
    }

    void aDecisionCarriesItsFailure() {
        QVERIFY(openStore());
        const qint64 id = *runTask(m_store->createPayment(payTransfer(250))).value;
        // The failure message is passed through as the server gave it, markup included.
        f.world->money().settle(id, 4, QStringLiteral("余额不足 <b>x</b>"));
        const auto status = runTask(m_store->paymentStatus(id));
        QCOMPARE(status.value->status, 4);
        QCOMPARE(status.value->failMsg,
                 std::optional<QString>(QStringLiteral("余额不足 <b>x</b>")));
    }

    // Answers the store cannot read are not errors. An unknown order gives -1 with the server's
    // message. A status that is unreadable or missing gives -1 with no message. An unrecognised
    // number such as 77 is passed through, and numeric text at the top level is read as its
    // number.
    void anOddAnswerIsUndecided_data() {
        QTest::addColumn<QByteArray>("body"); // empty: an order the server does not know
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("failMsg");
        QTest::newRow("unknown order") << QByteArray() << qint64(-1) << "订单不存在";
        QTest::newRow("status as words")
            << QByteArray(R"({"ok":true,"data":{"status":"paid"}})") << qint64(-1) << "";
        QTest::newRow("no status") << QByteArray(R"({"ok":true,"data":{}})") << qint64(-1) << "";
        QTest::newRow("data a list")
            << QByteArray(R"({"ok":true,"data":[1,2,3]})") << qint64(-1) << "";
        QTest::newRow("a status it does not know")
            << QByteArray(R"({"ok":true,"data":{"status":77}})") << qint64(77) << "";
        QTest::newRow("status at the top") << QByteArray(R"({"status":"1"})") << qint64(1) << "";
    }
    void anOddAnswerIsUndecided() {
        QFETCH(QByteArray, body);
        QFETCH(QString, failMsg);
        QVERIFY(openStore());
        if (!body.isEmpty()) f.http.setReply(PaymentFixture::kStatus, payJsonBody(body));
        // No order with this id was created. The "unknown order" row relies on the demo server
        // answering for it.
        const auto status = runTask(m_store->paymentStatus(424242));
        QCOMPARE(payErrorOf(status), QString());
        QTEST(status.value->status, "status");
        QCOMPARE(status.value->failMsg.value_or(QString()), failMsg);
    }

    void aTransportFailureThrows_data() {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("error"); // empty: any transport text
        QTest::newRow("HTTP 500") << false << "HTTP 500";
        QTest::newRow("connection cut") << true << "";
    }
    void aTransportFailureThrows() {
        QFETCH(bool, reset);
        QFETCH(QString, error);
        QVERIFY(openStore());
        const qint64 id = *runTask(m_store->createPayment(payTransfer(250))).value;
        // failNth or resetNth on both spellings makes only the first request to each one fail. The
        // status call therefore exhausts its fallback, and later calls reach the server again.
        for (const QString& path : {PaymentFixture::kStatus, PaymentFixture::kStatusBare}) {
            if (reset)
                f.http.resetNth(path, 1);
            else
                f.http.failNth(path, 1, 500, "boom");
        }
        const auto status = runTask(m_store->paymentStatus(id));
        QVERIFY(status.finished);
        QVERIFY(!status.value);
        // An HTTP error status and a cut connection both surface as APIError.
        QVERIFY(status.errorAs<APIError>());
        if (error.isEmpty())
            QVERIFY(!payErrorOf(status).isEmpty());
        else
            QCOMPARE(payErrorOf(status), error);
        // The next question is answered again.
        QCOMPARE(runTask(m_store->paymentStatus(id)).value->status, 0);
    }

    // --- Cancelling ------------------------------------------------------------------

    void aCancelReachesTheServer() {
        QVERIFY(openStore());
        const qint64 id = *runTask(m_store->createPayment(payTransfer(250))).value;
        // cancelPayment returns no task, so the test waits on the demo world's flag instead of
        // awaiting it.
        m_store->cancelPayment(id);
        QTRY_VERIFY_WITH_TIMEOUT(f.world->money().payment(id)->cancelRequested, kPayWait);
        // Status 2 is what the demo world records for the cancelled order, and paymentStatus then
        // reports that same 2.
        QCOMPARE(f.world->money().payment(id)->status, 2);
        QCOMPARE(f.http.requests(PaymentFixture::kCancel).first().param("pendingId"),
                 QString::number(id));
        QCOMPARE(runTask(m_store->paymentStatus(id)).value->status, 2);
    }

    void aFailedCancelIsQuiet() {
        QVERIFY(openStore());
        // Both spellings answer 500. The cancel is for an id that never existed.
        f.http.setReply(PaymentFixture::kCancel, Reply::raw(500, "x"));
        f.http.setReply(kPayCancelBare, Reply::raw(500, "x"));
        m_store->cancelPayment(31337);
        // Both paths are tried, then nothing more is asked or thrown.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kPayCancelBare), 1, kPayWait);
        QCOMPARE(payCalls("cancel"), 2);
        // The failed cancel neither threw nor disturbed the store's state.
        QVERIFY(m_store->openChat().has_value());
    }

    // --- A received red packet -------------------------------------------------------

    void theStatusFollowsTheGrab() {
        QVERIFY(openStore(PaymentFixture::kGroupChat));
        // Shares go out in order, so the first grab wins 120 of the 200 in this group packet.
        f.world->money().addPacket(payPacket("S1", kPayLileiUid, 2, {120, 80}));
        const auto before = runTask(m_store->redPacketStatus("S1"));
        QCOMPARE(payErrorOf(before), QString());
        QCOMPARE(before.value->grabStatus, QStringLiteral("INIT"));
        QCOMPARE(before.value->redStatus, QStringLiteral("SEND"));
        // Before any grab the status is INIT/SEND with no amount.
        QCOMPARE(before.value->grabAmountFen, std::nullopt);

        const auto won =
            runTask(m_store->grabRedPacket(payPacketMessage("S1", PaymentFixture::kGroupChat)));
        QCOMPARE(payErrorOf(won), QString());
        QCOMPARE(*won.value, 120);
        const auto sent = f.http.requests(kPayGrab).first();
        QCOMPARE(sent.param("serialnumber"), QStringLiteral("S1"));
        // The grab sends the message's serial and the chat the message belongs to.
        QCOMPARE(sent.param("chatlinkid"), QStringLiteral("102"));

        const auto after = runTask(m_store->redPacketStatus("S1"));
        QCOMPARE(after.value->grabStatus, QStringLiteral("SUCCESS"));
        QCOMPARE(after.value->grabAmountFen, std::optional<qint64>(120));
        QCOMPARE(after.value->redStatus, QStringLiteral("SEND"));
        // The demo world records exactly one claim, by the demo user, for the first share.
        const auto claims = f.world->money().packet("S1")->claims;
        QCOMPARE(claims.size(), 1);
        QCOMPARE(claims.first().uid, kPayDemoUid);
        QCOMPARE(claims.first().fen, 120);
    }

    // Each serial names one of the packets set up in the test body. The empty serial stands for a
    // message whose ct is not a red packet.
    void aRefusedGrabThrowsTheServersMessage_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("error");
        QTest::newRow("own packet in a private chat") << "OWN"
                                                      << "不能领取自己发的红包";
        QTest::newRow("used up") << "EMPTY"
                                 << "手慢了，红包已被抢完";
        QTest::newRow("expired") << "OLD"
                                 << "红包已过期";
        QTest::newRow("taken before") << "TAKEN"
                                      << "你已经领取过该红包";
        QTest::newRow("unknown") << "NONE"
                                 << "红包不存在";
        QTest::newRow("not a red packet") << ""
                                          << "红包信息无效";
    }
    void aRefusedGrabThrowsTheServersMessage() {
        QFETCH(QString, serial);
        QVERIFY(openStore());
        DemoMoney& money = f.world->money();
        // OWN is the demo user's own packet in chatmode 1, grabbed in the private chat, so the
        // message's sender is the demo user too.
        DemoMoney::Packet own = payPacket("OWN", kPayDemoUid, 1, {100});
        money.addPacket(own);
        money.addPacket(payPacket("EMPTY", kPayLileiUid, 1, {}));
        DemoMoney::Packet old = payPacket("OLD", kPayLileiUid, 1, {100});
        old.expired = true;
        money.addPacket(old);
        DemoMoney::Packet taken = payPacket("TAKEN", kPayLileiUid, 2, {100});
        // TAKEN already holds a claim of 50 by the demo user, so a second grab is refused.
        taken.claims.append(DemoMoney::Claim{kPayDemoUid, "演示用户", 50, "2025-01-01 10:00:00"});
        money.addPacket(taken);

        ChatMessage message = payPacketMessage(serial, PaymentFixture::kPrivateChat,
                                               serial == u"OWN" ? kPayDemoUid : kPayLileiUid);
        // With ct 1 the message is not a red packet, and the grab refuses it with its own message.
        if (serial.isEmpty()) message.ct = 1;
        const auto won = runTask(m_store->grabRedPacket(message));
        QVERIFY(won.finished);
        QVERIFY(!won.value);
        QTEST(payErrorOf(won), "error");
        // Refused grabs add no claim. TAKEN keeps only the claim it started with.
        for (const char* kept : {"OWN", "EMPTY", "OLD"})
            QVERIFY(money.packet(kept)->claims.isEmpty());
        QCOMPARE(money.packet("TAKEN")->claims.size(), 1);
    }

    void theGrabOutlivesItsCaller() {
        QVERIFY(openStore(PaymentFixture::kGroupChat));
        f.world->money().addPacket(payPacket("LATE", kPayLileiUid, 2, {66, 34}));
        auto* caller = new QObject;
        // The result lives in shared storage so the test can read it after the coroutine finishes
        // on its own.
        auto resumed = std::make_shared<std::optional<qint64>>();
        // The lambda captures nothing and takes everything as parameters. Parameters are copied
        // into the coroutine frame, while captures would die with the temporary lambda object.
        auto run = [](PaymentStore* store, ChatMessage message, QPointer<QObject> self,
                      std::shared_ptr<std::optional<qint64>> out) -> QCoro::Task<> {
            const qint64 fen = co_await store->grabRedPacket(std::move(message));
            *out = fen;
            // The QPointer is null once the caller is deleted, so the finished grab never touches
            // a destroyed object.
            if (!self) co_return;
            self->setObjectName(QStringLiteral("won"));
        };
        // The caller drops the task at once and is gone before any answer.
        {
            // The task object is destroyed at the end of this block. The test expects the request
            // still to be sent and the coroutine still to resume.
            auto grabbing = run(m_store, payPacketMessage("LATE", PaymentFixture::kGroupChat),
                                QPointer<QObject>(caller), resumed);
        }
        delete caller;
        // Nothing has come back synchronously; the answer arrives only through the event loop.
        QVERIFY(!resumed->has_value());
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kPayGrab), 1, kPayWait);
        QTRY_VERIFY_WITH_TIMEOUT(resumed->has_value(), kPayWait);
        // The first share of {66, 34} is 66.
        QCOMPARE(**resumed, 66);
        const auto claims = f.world->money().packet("LATE")->claims;
        QCOMPARE(claims.size(), 1);
        QCOMPARE(claims.first().uid, kPayDemoUid);
    }

    // --- The packet's detail ---------------------------------------------------------

    void aLongClaimListIsReadWhole_data() {
        // Rows with 3 claims and with 2000 claims. Both must come back whole and in order.
        QTest::addColumn<int>("claims");
        QTest::newRow("a few, read in place") << 3;
        QTest::newRow("many, read on the pool") << 2000;
    }
    void aLongClaimListIsReadWhole() {
        QFETCH(int, claims);
        QVERIFY(openStore(PaymentFixture::kGroupChat));
        DemoMoney::Packet packet = payPacket("LONG", kPayLileiUid, 2, {});
        packet.mode = 2;
        packet.count = claims;
        // The middle claim gets 5000 fen and every other claim gets 1 to 7, so best luck is
        // unique. For 3 claims the fen are 1, 5000, 3, for a total of 5004.
        const int best = claims / 2;
        for (int i = 0; i < claims; ++i) {
            const qint64 fen = i == best ? 5000 : 1 + i % 7;
            packet.totalFen += fen;
            packet.claims.append(DemoMoney::Claim{20000 + i, QStringLiteral("用户%1").arg(i), fen,
                                                  QStringLiteral("2025-01-01 10:00:00")});
        }
        f.world->money().addPacket(packet);

        const auto detail = runTask(m_store->redPacketDetail("LONG"));
        QCOMPARE(payErrorOf(detail), QString());
        const RedPacketDetailInfo& info = *detail.value;
        QCOMPARE(info.serialnumber, QStringLiteral("LONG"));
        QCOMPARE(info.senderUid, std::optional<qint64>(kPayLileiUid));
        QCOMPARE(info.mode, 2);
        // Every share is claimed, so the received amount and count equal the packet's total and
        // count.
        QCOMPARE(info.status, QStringLiteral("SUCCESS"));
        QCOMPARE(info.amountFen, packet.totalFen);
        QCOMPARE(info.receivedAmountFen, packet.totalFen);
        QCOMPARE(info.receivedCount, claims);
        QCOMPARE(info.grabList.size(), claims);
        QCOMPARE(info.grabList.last().uid, std::optional<qint64>(20000 + claims - 1));
        QCOMPARE(info.grabList.last().nick, QStringLiteral("用户%1").arg(claims - 1));
        // isBestLuck is set on the largest claim only.
        for (int i = 0; i < claims; ++i)
            QCOMPARE(info.grabList.at(i).isBestLuck, i == best);
    }

    // A claims value of -1 means the read fails. A list holding any row that is not an object is
    // dropped whole. Object rows with odd field types still count, and the "grabList" spelling is
    // accepted as well.
    void aMalformedDetailDoesNotCrash_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("claims"); // -1: the read fails
        QTest::newRow("data is text") << QByteArray(R"({"ok":true,"data":"x"})") << 0;
        QTest::newRow("info a list, claims text")
            << QByteArray(R"({"ok":true,"data":{"info":[1],"grablist":"many"}})") << 0;
        // The claims are taken whole or not at all.
        QTest::newRow("a stray row that is no claim")
            << QByteArray(R"({"ok":true,"data":{"grablist":[{"id":1},"a",null,[]]}})") << 0;
        QTest::newRow("claims with odd fields")
            << QByteArray(R"({"ok":true,"data":{"grablist":[{"amount":"12.5","uid":"x"},)"
                          R"({"id":"z","amount":[]},{"nick":{}}]}})")
            << 3;
        QTest::newRow("the other spelling")
            << QByteArray(R"({"ok":true,"data":{"grabList":[{"nick":7},{}]}})") << 2;
        // A refusal with ok false still yields a detail, with no claims.
        QTest::newRow("refused") << QByteArray(R"({"ok":false,"msg":"红包不存在"})") << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << -1;
        QTest::newRow("cut off") << QByteArray(R"({"ok":true,"data":{"grablist":[{"id":1},)") << -1;
    }
    void aMalformedDetailDoesNotCrash() {
        QFETCH(QByteArray, body);
        QFETCH(int, claims);
        QVERIFY(openStore());
        // Both spellings are set so that the fallback sees the same odd body.
        f.http.setReply(kPayRedInfo, payJsonBody(body));
        f.http.setReply(kPayRedInfoBare, payJsonBody(body));
        const auto detail = runTask(m_store->redPacketDetail("ODD"));
        QVERIFY(detail.finished);
        // Unparseable or cut-off JSON fails the task with a non-empty error instead of yielding a
        // detail.
        if (claims < 0) {
            QVERIFY(!detail.value);
            QVERIFY(!payErrorOf(detail).isEmpty());
            return;
        }
        QCOMPARE(payErrorOf(detail), QString());
        // The serial comes from the request, since these bodies carry none.
        QCOMPARE(detail.value->serialnumber, QStringLiteral("ODD"));
        QCOMPARE(detail.value->grabList.size(), claims);
    }

    void aMalformedStatusKeepsTheDefaults() {
        QVERIFY(openStore());
        // Every field has the wrong JSON type. Each one is skipped, so the result equals a
        // default-constructed status.
        const QByteArray odd =
            R"({"ok":true,"data":{"openflag":"x","grabstatus":[],"redstatus":{}}})";
        f.http.setReply(kPayRedStatus, payJsonBody(odd));
        f.http.setReply(kPayRedStatusBare, payJsonBody(odd));
        const auto status = runTask(m_store->redPacketStatus("ODD"));
        QCOMPARE(payErrorOf(status), QString());
        QCOMPARE(*status.value, RedPacketStatusInfo());
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because Q_OBJECT
// sits in this source file.
QTEST_MAIN(TestPaymentStore)
#include "test_payment_store.moc"
