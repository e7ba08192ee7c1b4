// Sending a typed text end to end: the frames as they reach the IM server,
// the duplicate guard, the hold-back toast, the server's copy replacing the
// row shown at once, and a frame that never left.

#include "crypto/p2p_sm_crypto.h"
#include "services/store/lists/message_list_model.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/toast_recorder.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

// Drives AppState::sendText against the fixture's fake IM server, decoding each chat frame the
// client writes and comparing it with the row the store adds to its message list at once. openChat
// logs in, waits for the socket, selects the chat and waits for its history, so each row count
// taken afterwards starts from a loaded list. The tests cover one-to-one encryption, group
// mentions and quotes, quote and burn-after-read combinations, and the 900 ms duplicate guard,
// which is timed by the fixture clock. They also cover the hold-back before the IM handshake and a
// send over a refused connection. init reloads the test key, so every frame is decrypted with the
// same key it was encrypted with.
class TestAppStateSend : public QObject {
    Q_OBJECT

    StoreFixture f;

    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        store->selectSession(*store->sessions()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->messages()->isEmpty(); }, 5000)) return nullptr;
        return store;
    }

    // The bodies of the chat frames (602/606) the client sent, in order.
    QList<QPair<int, QJsonObject>> chatFrames() const {
        // Only frames with codes 602 and 606 are kept. The first five bytes of each frame are
        // skipped before the JSON body is parsed, and a body that is not valid JSON yields an
        // empty object.
        QList<QPair<int, QJsonObject>> out;
        for (const auto& frame : f.im.frames()) {
            if (frame.code() != 602 && frame.code() != 606) continue;
            out.append({frame.code(), QJsonDocument::fromJson(frame.bytes.mid(5)).object()});
        }
        return out;
    }

    // A std::nullopt mid gives a quote that names no message, used for the quote-without-mid rows
    // below.
    static QuotePayload quoteOf(const std::optional<QString>& mid) {
        QuotePayload quote;
        quote.mid = mid;
        quote.uid = QStringLiteral("10002");
        quote.nick = QStringLiteral("李雷");
        quote.content = QStringLiteral("原文");
        quote.ct = 1;
        return quote;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() {
        f.reset();
        P2pSmCrypto::reloadKeyForTests();
    }

    // The local row holds the trimmed plain text with no mid and a UTC "Z" timestamp. The 602
    // frame carries the chat id as the string "101" and the text encrypted under the P2pSmCrypto
    // prefix, decrypting back to the trimmed text. The frame has exactly four keys.
    void oneToOneTextIsEncryptedAndReplacedByTheServersCopy() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->messages()->count();
        store->sendText(QStringLiteral("  你好，李雷 \n"));
        // Shown at once, in plain text, without an id.
        QCOMPARE(store->messages()->count(), before + 1);
        const ChatMessage local = store->messages()->at(before);
        QVERIFY(!local.mid);
        QCOMPARE(local.c, std::optional<QString>(QStringLiteral("你好，李雷")));
        QCOMPARE(local.ct, std::optional<qint64>(1));
        QCOMPARE(local.uid, std::optional<qint64>(10001));
        QCOMPARE(local.chatlinkid, std::optional<qint64>(101));
        QVERIFY(!local.encryptflag);
        QVERIFY(local.t && local.t->endsWith(u'Z'));

        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 5000);
        const auto [code, body] = chatFrames().first();
        QCOMPARE(code, 602);
        QCOMPARE(body.value("chatlinkid"), QJsonValue("101"));
        QVERIFY(body.value("c").toString().startsWith(QLatin1String(P2pSmCrypto::kPrefix)));
        QCOMPARE(P2pSmCrypto::decryptText(body.value("c").toString()),
                 std::optional<QString>(QStringLiteral("你好，李雷")));
        QCOMPARE(body.value("encryptflag"), QJsonValue(1));
        QCOMPARE(body.value("encryptver"), QJsonValue(1));
        QCOMPARE(body.keys(), (QStringList{"c", "chatlinkid", "encryptflag", "encryptver"}));

        // The server's copy takes the local row's place, at the end, once.
        QTRY_VERIFY_WITH_TIMEOUT(store->messages()->at(store->messages()->count() - 1).mid, 5000);
        QCOMPARE(store->messages()->count(), before + 1);
        QCOMPARE(store->messages()->rowAt(before).displayText, QStringLiteral("你好，李雷"));
    }

    // The group frame uses code 606 and plain text with no encryptflag. The mentions are joined as
    // "10002,7", and the quote's mid "5001" becomes the number 5001 in frommsgid. The frame's
    // operbizdata equals the local row's. Sending consumes both the pending quote and the pending
    // mentions.
    void groupTextCarriesMentionsAndQuote() {
        auto store = openChat(102);
        QVERIFY(store);
        store->setPendingQuote(quoteOf(QStringLiteral("5001")));
        store->setPendingAtUids({10002, 7});
        store->sendText(QStringLiteral("看这里"));
        QVERIFY(!store->pendingQuote());
        QVERIFY(store->pendingAtUids().isEmpty());
        const ChatMessage local = store->messages()->at(store->messages()->count() - 1);
        QCOMPARE(local.at, std::optional<QString>(QStringLiteral("10002,7")));
        QCOMPARE(local.frommsgid, std::optional<qint64>(5001));
        QVERIFY(local.operbizdata->startsWith(QLatin1String(QuotePayload::kPrefix)));

        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 5000);
        const auto [code, body] = chatFrames().first();
        QCOMPARE(code, 606);
        QCOMPARE(body.value("c"), QJsonValue(QStringLiteral("看这里")));
        QCOMPARE(body.value("chatlinkid"), QJsonValue("102"));
        QCOMPARE(body.value("at"), QJsonValue("10002,7"));
        QCOMPARE(body.value("frommsgid"), QJsonValue(5001));
        QCOMPARE(body.value("operbizdata").toString(), *local.operbizdata);
        QVERIFY(!body.contains("encryptflag"));
    }

    // Rows trace how the quote mid and the burn switch combine. A numeric mid "88" gives frommsgid
    // 88 either way. A word mid gives no frommsgid with burn off, and 0 with burn on. With burn
    // on, the frame's operbizdata is the burn object instead of the quote. A quote without a mid
    // and burn off sends no operbizdata at all.
    void quoteAndBurn_data() {
        QTest::addColumn<bool>("withQuote");
        QTest::addColumn<QString>("mid"); // "-" for a quote without mid
        QTest::addColumn<bool>("burn");
        QTest::addColumn<QString>("operbizdata");  // "quote" for the encoded quote
        QTest::addColumn<QJsonValue>("frommsgid"); // Undefined: the key is absent
        QTest::newRow("numeric quote, burn off")
            << true << QStringLiteral("88") << false << QStringLiteral("quote") << QJsonValue(88);
        QTest::newRow("numeric quote, burn on")
            << true << QStringLiteral("88") << true << QStringLiteral(R"({"burn":1})")
            << QJsonValue(88);
        QTest::newRow("word quote, burn off")
            << true << QStringLiteral("abc") << false << QStringLiteral("quote")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("word quote, burn on") << true << QStringLiteral("abc") << true
                                             << QStringLiteral(R"({"burn":1})") << QJsonValue(0);
        QTest::newRow("quote without mid, burn on")
            << true << QStringLiteral("-") << true << QStringLiteral(R"({"burn":1})")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("quote without mid, burn off")
            << true << QStringLiteral("-") << false << QStringLiteral("")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("burn alone")
            << false << QStringLiteral("") << true << QStringLiteral(R"({"burn":1})")
            << QJsonValue(QJsonValue::Undefined);
    }

    void quoteAndBurn() {
        QFETCH(bool, withQuote);
        QFETCH(QString, mid);
        QFETCH(bool, burn);
        QFETCH(QString, operbizdata);
        QFETCH(QJsonValue, frommsgid);
        auto store = openChat(101);
        QVERIFY(store);
        if (withQuote)
            store->setPendingQuote(quoteOf(mid == u"-" ? std::nullopt : std::optional(mid)));
        store->setBurnAfterReadEnabled(burn);
        store->sendText(QStringLiteral("引用"));
        const ChatMessage local = store->messages()->at(store->messages()->count() - 1);
        // The burn switch is expected to keep its value after a send, not be consumed like the
        // quote.
        QVERIFY(store->burnAfterReadEnabled() == burn);
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 5000);
        const QJsonObject body = chatFrames().first().second;
        if (operbizdata == u"quote") {
            QVERIFY(body.value("operbizdata").toString().startsWith(u"zorq_quote:"));
        } else if (operbizdata.isEmpty()) {
            QVERIFY(!body.contains("operbizdata"));
        } else {
            QCOMPARE(body.value("operbizdata"), QJsonValue(operbizdata));
        }
        // The row shows the quote whatever the burn switch says.
        QCOMPARE(local.operbizdata.has_value(), withQuote && mid != u"-");
        QCOMPARE(body.value("frommsgid"), frommsgid);
    }

    // The press at 0.5 s matches the previous fingerprint and is dropped with one log line. The
    // press at 1.0 s is measured from the first send, not the dropped one, and 1.0 ≥ 0.9 lets it
    // go, giving two frames. The two "两次" presses differ only in mentions, so both are sent. The
    // blank text sends nothing and leaves the last fingerprint unchanged.
    void secondPressWithin900msIsDropped() {
        auto store = openChat(101);
        QVERIFY(store);
        LogCapture log;
        store->sendText(QStringLiteral("一次"));
        f.clock = f.clock.addMSecs(500);
        store->sendText(QStringLiteral("一次"));
        QCOMPARE(log.linesStartingWith(QStringLiteral("[send] drop duplicate within 0.9s")).size(),
                 1);
        // The dropped press did not move the time: 1.0 s after the first goes.
        f.clock = f.clock.addMSecs(500);
        store->sendText(QStringLiteral("一次"));
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 2, 5000);
        // Mentions are consumed by the first press, so the second differs.
        store->setPendingAtUids({10002});
        store->sendText(QStringLiteral("两次"));
        store->sendText(QStringLiteral("两次"));
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 4, 5000);
        // A blank text sends nothing and shows nothing.
        store->sendText(QStringLiteral(" \n\t "));
        QCOMPARE(store->lastSendFingerprint(), std::optional<QString>(u"101|两次||[]"_qs));
    }

    // The fingerprint is chat, text, quote mid and the mention list, joined by "|". An empty quote
    // mid leaves an empty field, as "101|两次||[]" above shows.
    void fingerprintNamesChatTextQuoteAndMentions() {
        auto store = openChat(101);
        QVERIFY(store);
        store->setPendingQuote(quoteOf(QStringLiteral("9")));
        store->setPendingAtUids({5, 7});
        store->sendText(QStringLiteral("hi"));
        QCOMPARE(store->lastSendFingerprint(), std::optional<QString>(u"101|hi|9|[5, 7]"_qs));
    }

    // The handshake finishes 500 ms late, so the socket is open but wsConnected() is false when
    // the text is sent. The row is shown at once and a hold-back toast appears. The frame goes out
    // once the handshake completes.
    void beforeTheHandshakeTheToastComesAndTheFrameWaits() {
        f.im.setHandshake(fakezorq::FakeZorqIM::Handshake::Late, 500);
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_VERIFY_WITH_TIMEOUT(f.im.openConnectionCount() == 1, 5000);
        QVERIFY(!store->wsConnected());
        store->selectSession(*store->sessions()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->selectedSessionIDValue(), 101, 5000);
        const int before = store->messages()->count();
        ToastRecorder toasts(*store);
        store->sendText(QStringLiteral("等一下"));
        QCOMPARE(store->messages()->count(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"消息服务连接中，发出后将自动送达"_qs), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 5000);
        QVERIFY(store->wsConnected());
    }

    // With connections refused and dropped, the send marks its row SendFailedRole, shows a toast,
    // and the row gets no mid. A later 603 push with the same text and sender is added under its
    // own mid 99001, and the failed row stays marked.
    void aDroppedFrameMarksTheRowNotSent() {
        auto store = openChat(101);
        QVERIFY(store);
        ToastRecorder toasts(*store);
        f.im.setRefusing(true);
        f.im.dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(!store->wsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 0, 5000);
        store->sendText(QStringLiteral("发不出去"));
        const int row = store->messages()->count() - 1;
        const QModelIndex index = store->messages()->index(row);
        QTRY_VERIFY_WITH_TIMEOUT(index.data(MessageListModel::SendFailedRole).toBool(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"消息未发出，请检查网络连接后重新发送"_qs), 5000);
        QVERIFY(!store->messages()->at(row).mid);
        // A later copy of the same text from elsewhere leaves the unsent row.
        f.im.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        f.im.push(603, QJsonObject{{"chatlinkid", 101},
                                   {"mid", 99001},
                                   {"uid", 10001},
                                   {"c", "发不出去"},
                                   {"ct", 1},
                                   {"t", "2024-06-01 10:00:00"}});
        QTRY_VERIFY_WITH_TIMEOUT(store->messages()->containsMid(99001), 5000);
        QVERIFY(index.data(MessageListModel::SendFailedRole).toBool());
    }

    // The 2 s gap keeps the second press out of the duplicate window. Each local row then receives
    // its own server copy, so the count ends at before + 2 rather than growing by four.
    void twoEqualTextsEachFindTheirCopy() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->messages()->count();
        store->sendText(QStringLiteral("同样"));
        f.clock = f.clock.addSecs(2);
        store->sendText(QStringLiteral("同样"));
        QCOMPARE(store->messages()->count(), before + 2);
        QTRY_VERIFY_WITH_TIMEOUT(
            store->messages()->at(before).mid && store->messages()->at(before + 1).mid, 5000);
        QCOMPARE(store->messages()->count(), before + 2);
    }

    // No chat is selected, so the send adds no row and records no fingerprint.
    void withoutAnOpenChatNothingHappens() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        store->sendText(QStringLiteral("无处可发"));
        QVERIFY(store->messages()->isEmpty());
        QVERIFY(!store->lastSendFingerprint());
    }
};

QTEST_MAIN(TestAppStateSend)
#include "test_app_state_send.moc"
